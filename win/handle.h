// One move-only owner for every kind of Windows handle.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <utility>

#include "core/window_handle.h"

namespace retracer::win {

// A window handle as the portable logic carries it, and back: the one cast between the two.
inline HWND Hwnd(WindowHandle h) { return reinterpret_cast<HWND>(h); }
// Hwnd reverses this cast.
inline WindowHandle HandleOf(HWND h) { return reinterpret_cast<WindowHandle>(h); }

// Traits give the handle type, its invalid value and how it is closed.
template <typename Traits>
class UniqueHandle {
 public:
  using T = typename Traits::Type;

  UniqueHandle() = default;
  explicit UniqueHandle(T h) : h_(h) {}
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  // The source is left invalid, so its destructor closes nothing.
  UniqueHandle(UniqueHandle&& o) noexcept : h_(std::exchange(o.h_, Traits::Invalid())) {}
  UniqueHandle& operator=(UniqueHandle&& o) noexcept {
    // The self-move check keeps a handle from being closed and then kept. Otherwise reset closes
    // the handle held now before taking the other.
    if (this != &o) reset(std::exchange(o.h_, Traits::Invalid()));
    return *this;
  }
  ~UniqueHandle() { reset(); }

  T get() const { return h_; }
  explicit operator bool() const { return h_ != Traits::Invalid(); }
  // The caller takes over the handle; it is not closed here.
  T release() { return std::exchange(h_, Traits::Invalid()); }
  // Only a valid handle is closed. reset() with no argument closes it and leaves the owner empty.
  void reset(T h = Traits::Invalid()) {
    if (h_ != Traits::Invalid()) Traits::Close(h_);
    h_ = h;
  }

 private:
  T h_ = Traits::Invalid();
};

// The close function is a template argument, so each owner holds just the handle.
template <typename H, auto CloseFn>
struct NullIsInvalid {
  using Type = H;
  static H Invalid() { return nullptr; }
  static void Close(H h) { CloseFn(h); }
};

inline void CloseKernelHandle(HANDLE h) { CloseHandle(h); }
inline void CloseRegKey(HKEY h) { RegCloseKey(h); }
inline void CloseMenu(HMENU h) { DestroyMenu(h); }
inline void CloseGdiObject(HGDIOBJ h) { DeleteObject(h); }
inline void CloseHook(HHOOK h) { UnhookWindowsHookEx(h); }
inline void CloseLibrary(HMODULE h) { FreeLibrary(h); }
inline void CloseView(void* p) { UnmapViewOfFile(p); }
inline void CloseImageList(HIMAGELIST h) { ImageList_Destroy(h); }

// CreateFile reports failure with INVALID_HANDLE_VALUE rather than null. Under these traits a null
// HANDLE counts as valid and would be closed.
struct FileHandleTraits {
  using Type = HANDLE;
  static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(HANDLE h) { CloseHandle(h); }
};

using Handle = UniqueHandle<NullIsInvalid<HANDLE, CloseKernelHandle>>;  // events, mutexes, processes, mappings
using FileHandle = UniqueHandle<FileHandleTraits>;                      // CreateFile results
using RegKey = UniqueHandle<NullIsInvalid<HKEY, CloseRegKey>>;
using Menu = UniqueHandle<NullIsInvalid<HMENU, CloseMenu>>;
using Bitmap = UniqueHandle<NullIsInvalid<HBITMAP, CloseGdiObject>>;
using Brush = UniqueHandle<NullIsInvalid<HBRUSH, CloseGdiObject>>;
using Font = UniqueHandle<NullIsInvalid<HFONT, CloseGdiObject>>;
using Hook = UniqueHandle<NullIsInvalid<HHOOK, CloseHook>>;
using Library = UniqueHandle<NullIsInvalid<HMODULE, CloseLibrary>>;
using MappedView = UniqueHandle<NullIsInvalid<void*, CloseView>>;
using ImageList = UniqueHandle<NullIsInvalid<HIMAGELIST, CloseImageList>>;

}  // namespace retracer::win
