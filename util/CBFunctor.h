#pragma once

#include <functional>
#include <type_traits>
#include <utility>

// Callback objects for classes that are not signal-slot objects: a functor binds an object
// and one of its member functions (or holds any callable). A default-built functor is
// unbound; callers test it (isBound() or operator bool) before calling.
template<typename R, typename... Args> class CBFunctorImpl
{
public:
    CBFunctorImpl() = default;

    // Binds object->method.
    template<typename C, typename M> CBFunctorImpl(C* object, M method)
    {
        if (object && method)
            fn = [object, method](Args... args) -> R { return (object->*method)(std::forward<Args>(args)...); };
    }

    // Holds a plain function, a lambda or another callable.
    template<typename F,
             typename = std::enable_if_t<
                 !std::is_same_v<std::decay_t<F>, CBFunctorImpl> && std::is_invocable_r_v<R, F&, Args...>>>
    CBFunctorImpl(F f) : fn(std::move(f))
    {
    }

    R operator()(Args... args) const { return fn(std::forward<Args>(args)...); }
    bool isBound() const { return static_cast<bool>(fn); }
    explicit operator bool() const { return isBound(); }

private:
    std::function<R(Args...)> fn;
};

// Argument types first, the result type last.
using CBFunctor0 = CBFunctorImpl<void>;
template<typename P1> using CBFunctor1 = CBFunctorImpl<void, P1>;
template<typename P1, typename P2> using CBFunctor2 = CBFunctorImpl<void, P1, P2>;
template<typename P1, typename P2, typename P3> using CBFunctor3 = CBFunctorImpl<void, P1, P2, P3>;
template<typename P1, typename P2, typename P3, typename P4> using CBFunctor4 = CBFunctorImpl<void, P1, P2, P3, P4>;
template<typename P1, typename P2, typename P3, typename P4, typename P5>
using CBFunctor5 = CBFunctorImpl<void, P1, P2, P3, P4, P5>;

template<typename R> using CBFunctor0wRet = CBFunctorImpl<R>;
template<typename P1, typename R> using CBFunctor1wRet = CBFunctorImpl<R, P1>;
template<typename P1, typename P2, typename R> using CBFunctor2wRet = CBFunctorImpl<R, P1, P2>;
template<typename P1, typename P2, typename P3, typename R> using CBFunctor3wRet = CBFunctorImpl<R, P1, P2, P3>;
template<typename P1, typename P2, typename P3, typename P4, typename R>
using CBFunctor4wRet = CBFunctorImpl<R, P1, P2, P3, P4>;
template<typename P1, typename P2, typename P3, typename P4, typename P5, typename R>
using CBFunctor5wRet = CBFunctorImpl<R, P1, P2, P3, P4, P5>;
