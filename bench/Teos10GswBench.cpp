// Every TEOS-10 function against GSW-C's own, called directly: the GSW-C library of python3-gsw exports each gsw_*
// function, so it is loaded into this process and no Python runs in the loop. Both sides run by turns on one core
// over the same samples; the counters give the medians, their ratios (turn_ratio is the one to read) and the
// largest relative difference of the results (GSW-C computes densities from its 75-term expression, so those differ
// by the expressions' difference).
#include "PeerRuns.h"
#include "science/TEOS10.h"

#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Makes 100 casts of 1000 levels. The positions in Samples depend on the cast number: latitude
// climbs 1.2 degrees per cast, from -60 to 58.8 at this count, so a much larger count would leave
// the valid range.
constexpr int sampleCount = 100000;

// Input columns for both sides, where index n is the same sample in each of them. Salinities,
// temperatures and conductivity are kept in every form the functions below take, so that no
// conversion of inputs falls into a timed loop.
struct Samples
{
    std::vector<double> SP, SA, Sstar, t, CT, pt, p, z, lon, lat, C;
    Samples()
    {
        // Set before the TEOS10 object below is made; runPair likewise calls samples() before it
        // makes its own.
        TEOS10::setDataPath((std::string(QUELARA_INSTALL_DIR) + "/include/teos10/gsw_data_v3_0").c_str());
        TEOS10 teos;
        // Casts from the surface to 5000 dbar over the Pacific and the Atlantic, 1000 levels each.
        for (int n = 0; n < sampleCount; ++n) {
            // For n = 3500 this is station 3 with f = 0.5: SP 34.75, t 15, p 2500, z -2475,
            // latitude -56.4. Odd stations lie from 151.5 to 298.5 east (here 154.5), even ones
            // from 330 to 349.6.
            const int station = n / 1000;
            const double f = (n % 1000) / 1000.0;
            SP.push_back(34.0 + 1.5 * f);
            t.push_back(28.0 - 26.0 * f);
            p.push_back(5000.0 * f);
            // Height is negative below the surface. It is a plain linear ramp, not computed from
            // p, and serves only as input to p_from_z.
            z.push_back(-4950.0 * f);
            lon.push_back(station % 2 ? 150.0 + station * 1.5 : 330.0 + station * 0.2);
            lat.push_back(-60.0 + station * 1.2);
        }
        // SA must be pushed before CT and pt, which read SA[n]. These derived columns come from
        // our own functions, but both sides receive the same numbers, so an error in them would
        // not by itself show up as a difference.
        for (int n = 0; n < sampleCount; ++n) {
            SA.push_back(teos.gsw_SA_from_SP(SP[n], p[n], lon[n], lat[n]));
            Sstar.push_back(teos.gsw_Sstar_from_SP(SP[n], p[n], lon[n], lat[n]));
            CT.push_back(teos.gsw_CT_from_t(SA[n], t[n], p[n]));
            pt.push_back(teos.gsw_pt0_from_t(SA[n], t[n], p[n]));
            C.push_back(teos.gsw_C_from_SP(SP[n], t[n], p[n]));
        }
    }
};

const Samples& samples()
{
    // Filled on the first call, which runPair makes before its timed runs; later benchmarks reuse
    // the same columns.
    static const Samples s;
    return s;
}

// GSW-C as python3-gsw ships it; the Python runtime is loaded first only so that the library's references to it
// resolve: nothing of it runs.
void* gswLibrary()
{
    // The lambda runs once and its outcome is kept, a null included, so a failed search is not
    // repeated for the next function.
    static void* library = [] () -> void* {
        const std::filesystem::path folder = "/usr/lib/python3/dist-packages/gsw";
        // With the error code a folder that is not there gives an empty iteration instead of an
        // exception, and the search ends in the null return.
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            const std::string name = entry.path().filename().string();
            const size_t tag = name.find(".cpython-3");
            // Accepts names that start with _gsw_ufuncs (rfind at position 0 is a prefix test) and
            // carry a CPython tag.
            if (name.rfind("_gsw_ufuncs", 0) != 0 || tag == std::string::npos)
                continue;
            // The tag text is 10 characters long, so the minor version starts at tag + 10 and runs
            // to the next hyphen: from .cpython-3NN- it takes NN, which completes the name of the
            // runtime library.
            const std::string minor = name.substr(tag + 10, name.find('-', tag + 10) - tag - 10);
            // RTLD_GLOBAL makes the runtime's symbols visible to the library opened next, so this
            // call has to come first. The handle is not needed again.
            dlopen(("libpython3." + minor + ".so.1.0").c_str(), RTLD_LAZY | RTLD_GLOBAL);
            // RTLD_LOCAL keeps the library's names out of the global scope; they are reached
            // through this handle with dlsym. It is never closed, so the function pointers stay
            // valid for the whole run.
            return dlopen(entry.path().c_str(), RTLD_LAZY | RTLD_LOCAL);
        }
        return nullptr;
    }();
    return library;
}

using F1 = double (*)(double);
using F2 = double (*)(double, double);
using F3 = double (*)(double, double, double);
using F4 = double (*)(double, double, double, double);
using Gibbs = double (*)(int, int, int, double, double, double);
using RhoAlphaBeta = void (*)(double, double, double, double*, double*, double*);

// Runs ours and GSW-C's function `symbol`, of type Gsw, on every sample.
template<typename Gsw, typename Ours, typename Theirs>
void runPair(benchmark::State& state, const char* symbol, Ours ours, Theirs theirs)
{
    benchpeer::stayOnOneCore();
    void* library = gswLibrary();
    // The null test matters: with glibc a null handle means the default search scope, so dlsym
    // would look through the whole program instead of failing. The cast takes the signature on
    // trust, as dlsym knows only the name; a wrong Gsw would compile and pass the arguments
    // wrongly.
    const auto function = reinterpret_cast<Gsw>(library ? dlsym(library, symbol) : nullptr);
    // Reached both when the library did not load and when it lacks this one symbol. Only this
    // benchmark is skipped; the others still run.
    if (!function) {
        state.SkipWithError("GSW-C of python3-gsw is not there");
        return;
    }
    const Samples& s = samples();
    TEOS10 teos;
    // One slot per sample for either side, allocated before the runs. Every turn overwrites them,
    // so the comparison at the end sees the last turn's values.
    std::vector<double> ourValues(sampleCount), theirValues(sampleCount);
    const bool ran = benchpeer::alternateTimed(
        state, "gsw",
        [&] {
            // Each side times itself and returns its own reading, so whatever the alternation does
            // between the turns is not counted.
            const benchpeer::Stopwatch watch;
            for (int n = 0; n < sampleCount; ++n)
                ourValues[n] = ours(teos, s, n);
            benchmark::DoNotOptimize(ourValues.data());
            return watch.stop();
        },
        [&] {
            const benchpeer::Stopwatch watch;
            for (int n = 0; n < sampleCount; ++n)
                theirValues[n] = theirs(function, s, n);
            benchmark::DoNotOptimize(theirValues.data());
            return watch.stop();
        });
    if (!ran)
        return;
    double largest = 0;
    for (int n = 0; n < sampleCount; ++n) {
        // The difference is taken relative to GSW-C's value. The tiny lower bound avoids a
        // division by zero: 0 against 0 gives 0, while 1e-12 against an exact 0 gives 1e288, so an
        // enormous counter points to a zero on GSW-C's side.
        const double scale = std::max(std::fabs(theirValues[n]), 1e-300);
        largest = std::max(largest, std::fabs(ourValues[n] - theirValues[n]) / scale);
    }
    state.counters["max_rel_diff"] = largest;
    state.SetItemsProcessed(state.iterations() * sampleCount);
}

// The type of GSW-C's function, from the first parameter of the lambda that calls it.
template<typename T> struct CalledType : CalledType<decltype(&T::operator())>
{
};
// Matches the call operator of a lambda, which is const unless the lambda is mutable, and picks
// its first parameter: a lambda taking (F4, const Samples&, int) yields F4. A generic lambda has
// no single call operator and would not compile here.
template<typename C, typename R, typename F, typename... Rest> struct CalledType<R (C::*)(F, Rest...) const>
{
    using type = F;
};

// Registers one comparison. The C signature is not passed separately but read from the parameter
// of `theirs`, so the type that dlsym's result is cast to and the type the lambda calls cannot
// drift apart.
template<typename Ours, typename Theirs> void add(const char* name, const char* symbol, Ours ours, Theirs theirs)
{
    using Gsw = typename CalledType<Theirs>::type;
    // Captured by value, since the benchmark runs long after add has returned. For name and symbol
    // that copies only the pointer, so they must be string literals or live as long. Time is
    // manual because one iteration holds both sides, and the odd count leaves a middle run for the
    // median.
    benchmark::RegisterBenchmark(name, [=](benchmark::State& state) { runPair<Gsw>(state, symbol, ours, theirs); })
        ->UseManualTime()
        ->Iterations(11)
        ->Unit(benchmark::kMillisecond);
}

using S = Samples;
// Opens a lambda whose body follows at the place of use; the body may use T, s and n. Nothing is
// captured, so a body can depend only on these arguments and on constants.
#define OURS [](TEOS10 & T, const S& s, int n)
// The same for GSW-C's side, where f is the loaded function. The type given here decides the cast
// in runPair, so it must match the C declaration exactly, including the number of arguments.
#define THEIRS(type) [](type f, const S& s, int n)

// The integer exists only so that its initializer runs before main and registers the benchmarks.
// No library is opened and no sample made at that point; both wait for the first runPair.
const int registered = [] {
    // The pattern of all entries: the name shown, the exported symbol, our call, GSW-C's call.
    // Symbols are in lower case even where our method has capitals, and a misspelt one is noticed
    // only at run time, as a skipped benchmark.
    add("SA_from_SP", "gsw_sa_from_sp", OURS { return T.gsw_SA_from_SP(s.SP[n], s.p[n], s.lon[n], s.lat[n]); },
        THEIRS(F4) { return f(s.SP[n], s.p[n], s.lon[n], s.lat[n]); });
    add("SP_from_SA", "gsw_sp_from_sa", OURS { return T.gsw_SP_from_SA(s.SA[n], s.p[n], s.lon[n], s.lat[n]); },
        THEIRS(F4) { return f(s.SA[n], s.p[n], s.lon[n], s.lat[n]); });
    add("Sstar_from_SP", "gsw_sstar_from_sp",
        OURS { return T.gsw_Sstar_from_SP(s.SP[n], s.p[n], s.lon[n], s.lat[n]); },
        THEIRS(F4) { return f(s.SP[n], s.p[n], s.lon[n], s.lat[n]); });
    add("Sstar_from_SA", "gsw_sstar_from_sa",
        OURS { return T.gsw_Sstar_from_SA(s.SA[n], s.p[n], s.lon[n], s.lat[n]); },
        THEIRS(F4) { return f(s.SA[n], s.p[n], s.lon[n], s.lat[n]); });
    add("SA_from_Sstar", "gsw_sa_from_sstar",
        OURS { return T.gsw_SA_from_Sstar(s.Sstar[n], s.p[n], s.lon[n], s.lat[n]); },
        THEIRS(F4) { return f(s.Sstar[n], s.p[n], s.lon[n], s.lat[n]); });
    add("SP_from_Sstar", "gsw_sp_from_sstar",
        OURS { return T.gsw_SP_from_Sstar(s.Sstar[n], s.p[n], s.lon[n], s.lat[n]); },
        THEIRS(F4) { return f(s.Sstar[n], s.p[n], s.lon[n], s.lat[n]); });
    add("deltaSA_from_SP", "gsw_deltasa_from_sp",
        OURS { return T.gsw_deltaSA_from_SP(s.SP[n], s.p[n], s.lon[n], s.lat[n]); },
        THEIRS(F4) { return f(s.SP[n], s.p[n], s.lon[n], s.lat[n]); });
    // Takes a position only, without salinity. This and the next two entries time the atlas lookup
    // more directly than the salinity conversions above.
    add("SAAR", "gsw_saar", OURS { return T.gsw_SAAR(s.p[n], s.lon[n], s.lat[n]); },
        THEIRS(F3) { return f(s.p[n], s.lon[n], s.lat[n]); });
    // The two sides name this function differently, so the symbol cannot be derived from our
    // method's name.
    add("delta_SA_ref", "gsw_deltasa_atlas", OURS { return T.gsw_delta_SA_ref(s.p[n], s.lon[n], s.lat[n]); },
        THEIRS(F3) { return f(s.p[n], s.lon[n], s.lat[n]); });
    add("Fdelta", "gsw_fdelta", OURS { return T.gsw_Fdelta(s.p[n], s.lon[n], s.lat[n]); },
        THEIRS(F3) { return f(s.p[n], s.lon[n], s.lat[n]); });
    add("SR_from_SP", "gsw_sr_from_sp", OURS { return T.gsw_SR_from_SP(s.SP[n]); }, THEIRS(F1) { return f(s.SP[n]); });
    // The SP column stands in for Reference Salinity here. Both sides get the same 34 to 35.5, so
    // the comparison holds without a column of its own.
    add("SP_from_SR", "gsw_sp_from_sr", OURS { return T.gsw_SP_from_SR(s.SP[n]); }, THEIRS(F1) { return f(s.SP[n]); });
    // Baltic positions: the longitudes and latitudes folded into the Baltic box.
    add("SA_from_SP_Baltic", "gsw_sa_from_sp_baltic",
        OURS { return T.gsw_SA_from_SP_Baltic(s.SP[n] - 27, 12 + (n % 170) * 0.1, 53.5 + (n % 120) * 0.1); },
        THEIRS(F3) { return f(s.SP[n] - 27, 12 + (n % 170) * 0.1, 53.5 + (n % 120) * 0.1); });
    // Subtracting 27 brings the open-ocean salinities down to brackish ones of about 7 to 8.5.
    // Longitude cycles from 12 to 28.9 and latitude from 53.5 to 65.4; as the cycles are 170 and
    // 120 samples long, a pair of positions returns only after 2040 samples.
    add("SP_from_SA_Baltic", "gsw_sp_from_sa_baltic",
        OURS { return T.gsw_SP_from_SA_Baltic(s.SA[n] - 27, 12 + (n % 170) * 0.1, 53.5 + (n % 120) * 0.1); },
        THEIRS(F3) { return f(s.SA[n] - 27, 12 + (n % 170) * 0.1, 53.5 + (n % 120) * 0.1); });

    add("C_from_SP", "gsw_c_from_sp", OURS { return T.gsw_C_from_SP(s.SP[n], s.t[n], s.p[n]); },
        THEIRS(F3) { return f(s.SP[n], s.t[n], s.p[n]); });
    // C was made from SP at the same t and p, so this is the way back and should return salinities
    // near the SP column.
    add("SP_from_C", "gsw_sp_from_c", OURS { return T.gsw_SP_from_C(s.C[n], s.t[n], s.p[n]); },
        THEIRS(F3) { return f(s.C[n], s.t[n], s.p[n]); });
    add("Hill_ratio_at_SP2", "gsw_hill_ratio_at_sp2", OURS { return T.gsw_Hill_ratio_at_SP2(s.t[n]); },
        THEIRS(F1) { return f(s.t[n]); });

    add("CT_from_t", "gsw_ct_from_t", OURS { return T.gsw_CT_from_t(s.SA[n], s.t[n], s.p[n]); },
        THEIRS(F3) { return f(s.SA[n], s.t[n], s.p[n]); });
    add("CT_from_pt", "gsw_ct_from_pt", OURS { return T.gsw_CT_from_pt(s.SA[n], s.pt[n]); },
        THEIRS(F2) { return f(s.SA[n], s.pt[n]); });
    add("pt0_from_t", "gsw_pt0_from_t", OURS { return T.gsw_pt0_from_t(s.SA[n], s.t[n], s.p[n]); },
        THEIRS(F3) { return f(s.SA[n], s.t[n], s.p[n]); });
    // The last argument is the reference pressure. At 1000 dbar, levels above it are moved down
    // and levels below it up, so both directions are covered; pt0_from_t has the surface as its
    // fixed reference.
    add("pt_from_t", "gsw_pt_from_t", OURS { return T.gsw_pt_from_t(s.SA[n], s.t[n], s.p[n], 1000.0); },
        THEIRS(F4) { return f(s.SA[n], s.t[n], s.p[n], 1000.0); });
    add("pt_from_CT", "gsw_pt_from_ct", OURS { return T.gsw_pt_from_CT(s.SA[n], s.CT[n]); },
        THEIRS(F2) { return f(s.SA[n], s.CT[n]); });
    add("t_from_CT", "gsw_t_from_ct", OURS { return T.gsw_t_from_CT(s.SA[n], s.CT[n], s.p[n]); },
        THEIRS(F3) { return f(s.SA[n], s.CT[n], s.p[n]); });
    add("entropy_part", "gsw_entropy_part", OURS { return T.gsw_entropy_part(s.SA[n], s.t[n], s.p[n]); },
        THEIRS(F3) { return f(s.SA[n], s.t[n], s.p[n]); });
    // Without a pressure argument the temperature must be the one referred to the surface, hence
    // pt and not t.
    add("entropy_part_zerop", "gsw_entropy_part_zerop", OURS { return T.gsw_entropy_part_zerop(s.SA[n], s.pt[n]); },
        THEIRS(F2) { return f(s.SA[n], s.pt[n]); });
    add("gibbs_pt0_pt0", "gsw_gibbs_pt0_pt0", OURS { return T.gsw_gibbs_pt0_pt0(s.SA[n], s.pt[n]); },
        THEIRS(F2) { return f(s.SA[n], s.pt[n]); });

    // The 0.5 is the saturation fraction of dissolved air, between 0 for air-free and 1 for
    // saturated water; both sides must get the same one, as it shifts the freezing point.
    add("CT_freezing", "gsw_ct_freezing", OURS { return T.gsw_CT_freezing(s.SA[n], s.p[n], 0.5); },
        THEIRS(F3) { return f(s.SA[n], s.p[n], 0.5); });
    add("t_freezing", "gsw_t_freezing", OURS { return T.gsw_t_freezing(s.SA[n], s.p[n], 0.5); },
        THEIRS(F3) { return f(s.SA[n], s.p[n], 0.5); });

    // From here to thermobaric, the functions of salinity and temperature take Conservative
    // Temperature. Passing t instead would compile just as well and silently compare at the wrong
    // state.
    add("rho", "gsw_rho", OURS { return T.gsw_rho(s.SA[n], s.CT[n], s.p[n]); },
        THEIRS(F3) { return f(s.SA[n], s.CT[n], s.p[n]); });
    add("specvol", "gsw_specvol", OURS { return T.gsw_specvol(s.SA[n], s.CT[n], s.p[n]); },
        THEIRS(F3) { return f(s.SA[n], s.CT[n], s.p[n]); });
    add("alpha", "gsw_alpha", OURS { return T.gsw_alpha(s.SA[n], s.CT[n], s.p[n]); },
        THEIRS(F3) { return f(s.SA[n], s.CT[n], s.p[n]); });
    add("beta", "gsw_beta", OURS { return T.gsw_beta(s.SA[n], s.CT[n], s.p[n]); },
        THEIRS(F3) { return f(s.SA[n], s.CT[n], s.p[n]); });
    add("rho_alpha_beta", "gsw_rho_alpha_beta",
        OURS {
            double alpha, beta;
            return T.gsw_rho_alpha_beta(s.SA[n], s.CT[n], s.p[n], alpha, beta) + alpha + beta;
        },
        THEIRS(RhoAlphaBeta) {
            // GSW-C returns nothing here and writes its three results through pointers. They are
            // folded into one number because runPair keeps one value per sample. Density dominates
            // that sum: an error of 1e-6 in alpha against about 1025 shows as 1e-9, so look at the
            // separate alpha and beta entries for those.
            double rho, alpha, beta;
            f(s.SA[n], s.CT[n], s.p[n], &rho, &alpha, &beta);
            return rho + alpha + beta;
        });
    // Compared with the variant of GSW-C that has the standard ocean as its reference, since our
    // function takes no reference salinity or temperature.
    add("specvol_anom", "gsw_specvol_anom_standard", OURS { return T.gsw_specvol_anom(s.SA[n], s.CT[n], s.p[n]); },
        THEIRS(F3) { return f(s.SA[n], s.CT[n], s.p[n]); });
    // Salinity and temperature are fixed inside the function, so pressure is the only input; the
    // same goes for enthalpy_SSO_0.
    add("specvol_SSO_0", "gsw_specvol_sso_0", OURS { return T.gsw_specvol_SSO_0_p(s.p[n]); }, THEIRS(F1) { return f(s.p[n]); });
    add("enthalpy", "gsw_enthalpy", OURS { return T.gsw_enthalpy(s.SA[n], s.CT[n], s.p[n]); },
        THEIRS(F3) { return f(s.SA[n], s.CT[n], s.p[n]); });
    add("enthalpy_SSO_0", "gsw_enthalpy_sso_0", OURS { return T.gsw_enthalpy_SSO_0_p(s.p[n]); },
        THEIRS(F1) { return f(s.p[n]); });
    add("sound_speed", "gsw_sound_speed", OURS { return T.gsw_sound_speed(s.SA[n], s.CT[n], s.p[n]); },
        THEIRS(F3) { return f(s.SA[n], s.CT[n], s.p[n]); });
    add("cabbeling", "gsw_cabbeling", OURS { return T.gsw_cabbeling(s.SA[n], s.CT[n], s.p[n]); },
        THEIRS(F3) { return f(s.SA[n], s.CT[n], s.p[n]); });
    add("thermobaric", "gsw_thermobaric", OURS { return T.gsw_thermobaric(s.SA[n], s.CT[n], s.p[n]); },
        THEIRS(F3) { return f(s.SA[n], s.CT[n], s.p[n]); });

    // The three integers are the orders of the derivatives by SA, t and p: 0, 0, 0 is the Gibbs
    // function itself and 1, 0, 0 its first derivative by salinity. The leading integers are why
    // this symbol needs the function type Gibbs.
    add("gibbs_000", "gsw_gibbs", OURS { return T.gsw_gibbs(0, 0, 0, s.SA[n], s.t[n], s.p[n]); },
        THEIRS(Gibbs) { return f(0, 0, 0, s.SA[n], s.t[n], s.p[n]); });
    add("gibbs_100", "gsw_gibbs", OURS { return T.gsw_gibbs(1, 0, 0, s.SA[n], s.t[n], s.p[n]); },
        THEIRS(Gibbs) { return f(1, 0, 0, s.SA[n], s.t[n], s.p[n]); });
    // The functions marked t_exact take the in-situ temperature t, not CT as the density group
    // above does.
    add("rho_t_exact", "gsw_rho_t_exact", OURS { return T.gsw_rho_t_exact(s.SA[n], s.t[n], s.p[n]); },
        THEIRS(F3) { return f(s.SA[n], s.t[n], s.p[n]); });
    add("specvol_t_exact", "gsw_specvol_t_exact", OURS { return T.gsw_specvol_t_exact(s.SA[n], s.t[n], s.p[n]); },
        THEIRS(F3) { return f(s.SA[n], s.t[n], s.p[n]); });
    // The closing 0.0 is the reference pressure, so the density is the potential one at the
    // surface.
    add("pot_rho_t_exact", "gsw_pot_rho_t_exact",
        OURS { return T.gsw_pot_rho_t_exact(s.SA[n], s.t[n], s.p[n], 0.0); },
        THEIRS(F4) { return f(s.SA[n], s.t[n], s.p[n], 0.0); });
    add("cp_t_exact", "gsw_cp_t_exact", OURS { return T.gsw_cp_t_exact(s.SA[n], s.t[n], s.p[n]); },
        THEIRS(F3) { return f(s.SA[n], s.t[n], s.p[n]); });
    // GSW-C exports this one under a name without t_exact, though the arguments are the same.
    add("entropy_t_exact", "gsw_entropy_from_t", OURS { return T.gsw_entropy_t_exact(s.SA[n], s.t[n], s.p[n]); },
        THEIRS(F3) { return f(s.SA[n], s.t[n], s.p[n]); });
    add("enthalpy_t_exact", "gsw_enthalpy_t_exact", OURS { return T.gsw_enthalpy_t_exact(s.SA[n], s.t[n], s.p[n]); },
        THEIRS(F3) { return f(s.SA[n], s.t[n], s.p[n]); });
    add("alpha_wrt_t_exact", "gsw_alpha_wrt_t_exact",
        OURS { return T.gsw_alpha_wrt_t_exact(s.SA[n], s.t[n], s.p[n]); }, THEIRS(F3) { return f(s.SA[n], s.t[n], s.p[n]); });
    add("beta_const_t_exact", "gsw_beta_const_t_exact",
        OURS { return T.gsw_beta_const_t_exact(s.SA[n], s.t[n], s.p[n]); }, THEIRS(F3) { return f(s.SA[n], s.t[n], s.p[n]); });
    add("kappa_t_exact", "gsw_kappa_t_exact", OURS { return T.gsw_kappa_t_exact(s.SA[n], s.t[n], s.p[n]); },
        THEIRS(F3) { return f(s.SA[n], s.t[n], s.p[n]); });
    add("sound_speed_t_exact", "gsw_sound_speed_t_exact",
        OURS { return T.gsw_sound_speed_t_exact(s.SA[n], s.t[n], s.p[n]); }, THEIRS(F3) { return f(s.SA[n], s.t[n], s.p[n]); });

    add("latentheat_evap_CT", "gsw_latentheat_evap_ct", OURS { return T.gsw_latentheat_evap_CT(s.SA[n], s.CT[n]); },
        THEIRS(F2) { return f(s.SA[n], s.CT[n]); });
    add("latentheat_evap_t", "gsw_latentheat_evap_t", OURS { return T.gsw_latentheat_evap_t(s.SA[n], s.t[n]); },
        THEIRS(F2) { return f(s.SA[n], s.t[n]); });
    // Takes pressure where the two evaporation entries take a temperature.
    add("latentheat_melting", "gsw_latentheat_melting", OURS { return T.gsw_latentheat_melting(s.SA[n], s.p[n]); },
        THEIRS(F2) { return f(s.SA[n], s.p[n]); });
    // The digit in these three names selects the reference pressure, 0, 1000 or 2000 dbar, which
    // is why no pressure is passed.
    add("spiciness0", "gsw_spiciness0", OURS { return T.gsw_spiciness0(s.SA[n], s.CT[n]); },
        THEIRS(F2) { return f(s.SA[n], s.CT[n]); });
    add("spiciness1", "gsw_spiciness1", OURS { return T.gsw_spiciness1(s.SA[n], s.CT[n]); },
        THEIRS(F2) { return f(s.SA[n], s.CT[n]); });
    add("spiciness2", "gsw_spiciness2", OURS { return T.gsw_spiciness2(s.SA[n], s.CT[n]); },
        THEIRS(F2) { return f(s.SA[n], s.CT[n]); });

    // GSW-C's function has one more argument than ours. Both of its trailing terms are zero, so
    // the two sides still compute the same height; dropping one from the call would no longer fit
    // F4.
    add("z_from_p", "gsw_z_from_p", OURS { return T.gsw_z_from_p(s.p[n], s.lat[n], 0.0); },
        THEIRS(F4) { return f(s.p[n], s.lat[n], 0.0, 0.0); });
    add("p_from_z", "gsw_p_from_z", OURS { return T.gsw_p_from_z(s.z[n], s.lat[n], 0.0); },
        THEIRS(F4) { return f(s.z[n], s.lat[n], 0.0, 0.0); });
    // Latitude comes before pressure here, the reverse of z_from_p. Both are doubles, so a swap
    // would not be caught by the compiler.
    add("grav", "gsw_grav", OURS { return T.gsw_grav(s.lat[n], s.p[n]); }, THEIRS(F2) { return f(s.lat[n], s.p[n]); });
    return 0;
}();

#undef OURS
#undef THEIRS

} // namespace
