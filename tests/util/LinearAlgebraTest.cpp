#include "util/LinearAlgebra.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// Diagonally dominant, hence well conditioned; symmetric positive definite when symmetric is set.
std::vector<double> randomMatrix(std::mt19937& gen, int n, bool symmetric)
{
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<double> a(static_cast<size_t>(n * n));
    for (double& v : a)
        v = dist(gen);
    if (symmetric)
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < i; ++j)
                a[i * n + j] = a[j * n + i];
    for (int i = 0; i < n; ++i)
        a[i * n + i] = n + std::fabs(dist(gen));
    return a;
}

double maxResidual(int n, const std::vector<double>& a, const std::vector<double>& x, const std::vector<double>& b)
{
    std::vector<double> ax(static_cast<size_t>(n));
    LAMVMultiply(n, n, a.data(), x.data(), ax.data());
    double worst = 0;
    for (int i = 0; i < n; ++i)
        worst = std::max(worst, std::fabs(ax[i] - b[i]));
    return worst;
}

} // namespace

TEST(LinearAlgebra, CholeskyWorkedExample)
{
    double a[] = {4, 2, 2, 3};
    double p[2];
    ASSERT_TRUE(LACholeskyDcmp(2, a, p));
    EXPECT_DOUBLE_EQ(p[0], 2);
    EXPECT_DOUBLE_EQ(p[1], std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(a[2], 1);
    EXPECT_DOUBLE_EQ(a[1], 2); // the upper triangle is the input, untouched
    LAInvertCholDcmp(2, a, p);
    const double inverse[] = {0.375, -0.25, -0.25, 0.5};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(a[i], inverse[i], 1e-15) << i;
    EXPECT_DOUBLE_EQ(p[0], 0.5);

    float af[] = {4, 2, 2, 3};
    float pf[2];
    ASSERT_TRUE(LACholeskyDcmpF(2, af, pf));
    LAInvertCholDcmpF(2, af, pf);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(af[i], inverse[i], 1e-6) << i;
}

TEST(LinearAlgebra, CholeskyRefusesMatricesThatAreNotPositiveDefinite)
{
    struct
    {
        int n;
        std::vector<double> a;
    } cases[] = {
        {2, {0, 1, 1, 3}},
        {2, {-1, 0, 0, 3}},
        {2, {1, 2, 2, 4}}, // singular: second pivot 0
        {3, {1, 0, 0, 0, 1, 0, 0, 0, -2}},
    };
    for (auto& c : cases) {
        std::vector<double> p(static_cast<size_t>(c.n));
        EXPECT_FALSE(LACholeskyDcmp(c.n, c.a.data(), p.data())) << c.a[0] << " " << c.a.back();
    }
    EXPECT_TRUE(LACholeskyDcmp(0, nullptr, nullptr));
}

TEST(LinearAlgebra, CholeskyInverseOfRandomMatrices)
{
    std::mt19937 gen(7);
    for (int n : {1, 3, 8, 20}) {
        const std::vector<double> a = randomMatrix(gen, n, true);
        std::vector<double> f = a, p(static_cast<size_t>(n)), product(static_cast<size_t>(n * n));
        ASSERT_TRUE(LACholeskyDcmp(n, f.data(), p.data()));
        LAInvertCholDcmp(n, f.data(), p.data());
        LAMMMultiply(n, n, a.data(), n, f.data(), product.data());
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                EXPECT_NEAR(product[i * n + j], i == j ? 1 : 0, 1e-13) << n << " " << i << " " << j;
        // Solving through the inverse, the way the least-squares fits do it.
        std::vector<double> b(static_cast<size_t>(n)), x(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            b[i] = i - 0.5 * n;
        LAMVMultiply(n, n, f.data(), b.data(), x.data());
        EXPECT_LT(maxResidual(n, a, x, b), 1e-12) << n;
    }
}

TEST(LinearAlgebra, LUSolvesRandomSystems)
{
    std::mt19937 gen(11);
    for (int n : {1, 2, 5, 12, 30}) {
        const std::vector<double> a = randomMatrix(gen, n, false);
        std::vector<double> lu = a, b(static_cast<size_t>(n));
        std::vector<int> index(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            b[i] = std::sin(i + 1.0);
        double d = 0;
        ASSERT_TRUE(LALUDcmp(n, lu.data(), index.data(), d));
        EXPECT_EQ(std::fabs(d), 1);
        std::vector<double> x = b;
        LALUSolve(n, lu.data(), index.data(), x.data());
        EXPECT_LT(maxResidual(n, a, x, b), 1e-12) << n;

        // Single precision agrees to single precision.
        std::vector<float> af(a.begin(), a.end()), xf(b.begin(), b.end());
        float df = 0;
        ASSERT_TRUE(LALUDcmpF(n, af.data(), index.data(), df));
        LALUSolveF(n, af.data(), index.data(), xf.data());
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(xf[i], x[i], 1e-5) << n << " " << i;
    }
}

TEST(LinearAlgebra, LUPivotingAndParity)
{
    // A zero first column below a non-zero row forces one exchange: parity -1.
    double a[] = {0, 1, 2, 3};
    int index[2];
    double d = 0;
    ASSERT_TRUE(LALUDcmp(2, a, index, d));
    EXPECT_EQ(d, -1);
    EXPECT_EQ(index[0], 1);
    double b[] = {4, 1}; // y = 4, 2x + 3y = 1
    LALUSolve(2, a, index, b);
    EXPECT_NEAR(b[0], -5.5, 1e-14);
    EXPECT_NEAR(b[1], 4, 1e-14);

    double zeroRow[] = {1, 2, 0, 0};
    EXPECT_FALSE(LALUDcmp(2, zeroRow, index, d));
    float zeroRowF[] = {0, 0, 1, 2};
    float df = 0;
    EXPECT_FALSE(LALUDcmpF(2, zeroRowF, index, df));

    // A singular matrix with non-zero rows gets a tiny pivot, not a failure.
    double singular[] = {1, 2, 2, 4};
    ASSERT_TRUE(LALUDcmp(2, singular, index, d));
    EXPECT_EQ(index[0], 1); // equal scaled candidates: the later row wins
    EXPECT_EQ(singular[3], 1e-20);
}

TEST(LinearAlgebra, LUSolveWithLeadingZeroRightHandSide)
{
    const double a[] = {4, 1, 0, 2, 1, 5, 1, 0, 2, 0, 6, 1, 0, 1, 1, 3};
    double lu[16];
    std::copy(a, a + 16, lu);
    int index[4];
    double d;
    ASSERT_TRUE(LALUDcmp(4, lu, index, d));
    const double rhs[][4] = {{0, 0, 3, -1}, {0, 0, 0, 2}, {1, 0, 0, 0}, {0, 0, 0, 0}};
    for (const auto& r : rhs) {
        std::vector<double> x(r, r + 4), b(r, r + 4);
        LALUSolve(4, lu, index, x.data());
        std::vector<double> av(a, a + 16);
        EXPECT_LT(maxResidual(4, av, x, b), 1e-14) << r[2] << r[3];
    }
}

TEST(LinearAlgebra, Products)
{
    const double a[] = {1, 2, 3, 4, 5, 6}; // 2 x 3
    const double b[] = {7, 8, 9, 10, 11, 12}; // 3 x 2
    double c[] = {99, 99, 99, 99};
    LAMMMultiply(2, 3, a, 2, b, c);
    const double expected[] = {58, 64, 139, 154};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(c[i], expected[i]);
    LAMMMultiply(2, 0, a, 2, b, c);
    for (double v : c)
        EXPECT_EQ(v, 0);

    const double x[] = {1, 0, -1};
    double y[] = {99, 99};
    LAMVMultiply(2, 3, a, x, y);
    EXPECT_EQ(y[0], -2);
    EXPECT_EQ(y[1], -2);
    LAMVMultiply(2, 0, a, x, y);
    EXPECT_EQ(y[0], 0);

    const float af[] = {1, 2, 3, 4, 5, 6}, bf[] = {7, 8, 9, 10, 11, 12}, xf[] = {1, 0, -1};
    float cf[4], yf[2];
    LAMMMultiplyF(2, 3, af, 2, bf, cf);
    LAMVMultiplyF(2, 3, af, xf, yf);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(cf[i], expected[i]);
    EXPECT_EQ(yf[1], -2);
}
