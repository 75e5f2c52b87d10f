#include "util/FileFaults.h"

namespace {
FileFaultInjection::Hook& installedHook()
{
    static FileFaultInjection::Hook hook;
    return hook;
}

int& installedErrorCode()
{
    static int code = EIO;
    return code;
}
} // namespace

bool fileStepRefused(FileStep step, const QString& path)
{
    const FileFaultInjection::Hook& hook = installedHook();
    if (!hook || !hook(step, path))
        return false;
    errno = installedErrorCode();
    return true;
}

FileFaultInjection::FileFaultInjection(const Hook& hook, int errorCode)
{
    installedHook() = hook;
    installedErrorCode() = errorCode;
}

FileFaultInjection::FileFaultInjection(FileStep step, const QString& pathEnd, int errorCode)
    : FileFaultInjection(
        [step, pathEnd](FileStep s, const QString& path) { return s == step && path.endsWith(pathEnd); }, errorCode)
{
}

FileFaultInjection::~FileFaultInjection()
{
    installedHook() = {};
    installedErrorCode() = EIO;
}
