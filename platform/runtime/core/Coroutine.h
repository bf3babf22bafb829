// The C++20 coroutine names in namespace std. A standard library that has them
// only as a technical specification (the browser build's libc++) gets them from
// there under the standard names, which the compiler looks up first.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
