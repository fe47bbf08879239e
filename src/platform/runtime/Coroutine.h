#pragma once
// The coroutine types under one name: the browser build's standard library still keeps them in
// <experimental/coroutine>.

#if __has_include(<coroutine>)
#include <coroutine>
namespace tide::coro {
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
using std::suspend_never;
}  // namespace tide::coro
#else
#include <experimental/coroutine>
namespace tide::coro {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace tide::coro
#endif
