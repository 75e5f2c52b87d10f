#include "util/AppStatus.h"

AppStatus* AppStatus::pInst = nullptr;

AppStatus::AppStatus() : QObject(nullptr) { }

AppStatus* AppStatus::instance()
{
    if (!pInst)
        pInst = new AppStatus();
    return pInst;
}

AppStatus& AppStatus::operator=(ID status)
{
    setAppStatus(status);
    return *this;
}

AppStatus::ID AppStatus::setAppStatus(ID status)
{
    const ID previous = current;
    if (status != current) {
        current = status;
        emit statusChanged(current);
    }
    return previous;
}
