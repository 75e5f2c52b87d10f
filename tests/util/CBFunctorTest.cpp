/*
 * Wraps member functions, const or not, and a lambda in functors of fixed signature, then calls
 * them, copies one and asks whether they are bound.
 */
#include "util/CBFunctor.h"

#include <QString>

#include <gtest/gtest.h>

namespace {
class Target
{
public:
    bool identify(const QString label, int* id)
    {
        *id = label.size();
        return true;
    }
    QString shown(const QString& text) const { return text + suffix; }
    void note(int v) { last = v; }
    QString suffix = QStringLiteral("!");
    int last = 0;
};
} // namespace

TEST(CBFunctor, BindsMembersAndCallables)
{
    Target target;
    CBFunctor2wRet<QString const, int*, bool> identify(&target, &Target::identify);
    ASSERT_TRUE(identify.isBound());
    // The result comes back through the pointer argument: the length of "abc", 3, replaces -1.
    int id = -1;
    EXPECT_TRUE(identify(QStringLiteral("abc"), &id));
    EXPECT_EQ(id, 3);

    CBFunctor1wRet<const QString&, QString> shown(&target, &Target::shown);
    EXPECT_EQ(shown(QStringLiteral("x")), "x!");

    CBFunctor1<int> note(&target, &Target::note);
    note(7);
    EXPECT_EQ(target.last, 7);

    CBFunctor0wRet<int> lambda([] { return 42; });
    EXPECT_EQ(lambda(), 42);
    CBFunctor0wRet<int> copy = lambda;
    EXPECT_EQ(copy(), 42);

    CBFunctor1wRet<QString, bool> empty;
    EXPECT_FALSE(empty.isBound());
    // A null object leaves the functor unbound even though a member function is given.
    EXPECT_FALSE(static_cast<bool>(CBFunctor1<int>(static_cast<Target*>(nullptr), &Target::note)));
}
