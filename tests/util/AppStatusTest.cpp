#include "util/AppStatus.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Restores the process-wide status so that tests do not depend on each other's order.
struct StatusGuard
{
    AppStatus::ID saved = *AppStatus::instance();
    ~StatusGuard() { AppStatus::instance()->setAppStatus(saved); }
};

} // namespace

TEST(AppStatusTest, SingleInstanceStartsWithNoCollection)
{
    AppStatus* status = AppStatus::instance();
    EXPECT_EQ(status, AppStatus::instance());
    EXPECT_EQ(static_cast<quint32>(AppStatus::ID(*status)), 1u);
}

TEST(AppStatusTest, SignalsOnlyRealChangesAndReturnsPreviousValue)
{
    StatusGuard guard;
    AppStatus* status = AppStatus::instance();
    status->setAppStatus(AppStatus::Ready);
    std::vector<quint32> emitted;
    QMetaObject::Connection connection = QObject::connect(status, &AppStatus::statusChanged, [&](AppStatus::ID id) {
        // The new value is stored before the signal goes out.
        EXPECT_TRUE(*AppStatus::instance() == id);
        emitted.push_back(static_cast<quint32>(id));
    });

    struct
    {
        AppStatus::StatusID set;
        AppStatus::StatusID previous;
        bool changes;
    } cases[] = {
        {AppStatus::Ready, AppStatus::Ready, false},     {AppStatus::Zooming, AppStatus::Ready, true},
        {AppStatus::Zooming, AppStatus::Zooming, false}, {AppStatus::Ready, AppStatus::Zooming, true},
        {AppStatus::Printing, AppStatus::Ready, true},
    };
    for (const auto& c : cases) {
        const size_t before = emitted.size();
        EXPECT_EQ(static_cast<quint32>(status->setAppStatus(c.set)), static_cast<quint32>(c.previous)) << c.set;
        ASSERT_EQ(emitted.size(), before + (c.changes ? 1 : 0)) << c.set;
        if (c.changes) {
            EXPECT_EQ(emitted.back(), static_cast<quint32>(c.set));
        }
    }

    *status = AppStatus::Working;
    EXPECT_EQ(emitted.back(), static_cast<quint32>(AppStatus::Working));
    const size_t count = emitted.size();
    *status = AppStatus::Working;
    EXPECT_EQ(emitted.size(), count);
    QObject::disconnect(connection);
}

TEST(AppStatusTest, MasksAndComparisons)
{
    StatusGuard guard;
    AppStatus& status = *AppStatus::instance();
    status = AppStatus::MovingGObject;
    EXPECT_TRUE(status & (AppStatus::MovingCanvas | AppStatus::MovingGObject));
    EXPECT_FALSE(status & (AppStatus::Zooming | AppStatus::PickingPoints));
    EXPECT_FALSE(status == AppStatus::MovingCanvas);
    EXPECT_TRUE(status != AppStatus::MovingCanvas);
    EXPECT_TRUE(status == AppStatus::MovingGObject);
    EXPECT_EQ(static_cast<quint32>(AppStatus::ID(status)), 128u);
}
