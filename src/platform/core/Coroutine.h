#pragma once
// The C++20 coroutine library types. Older standard libraries (the browser
// build's) keep them under std::experimental; the compiler accepts those for
// C++20 coroutines, so they are made visible under their standard names.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::noop_coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace std
#endif
