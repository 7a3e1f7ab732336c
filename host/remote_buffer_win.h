// 4096 bytes that the host's process can address: the request structures and texts of the tree and list
// messages sent across processes travel through it.
#pragma once

#include <windows.h>

#include <cstddef>

namespace retracer {

// The two optional system functions of the NT family, bound at start-up from Kernel32.dll.
struct RemoteMemoryFunctions {
  using AllocFn = LPVOID(WINAPI*)(HANDLE, LPVOID, SIZE_T, DWORD, DWORD);
  using FreeFn = BOOL(WINAPI*)(HANDLE, LPVOID, SIZE_T, DWORD);
  AllocFn VirtualAllocEx = nullptr;
  FreeFn VirtualFreeEx = nullptr;
};

class RemoteBuffer {
 public:
  static constexpr size_t kSize = 4096;
  static constexpr size_t kTextOffset = 40;  // the request structure takes the first 40 bytes

  explicit RemoteBuffer(const RemoteMemoryFunctions& functions) : functions_(functions) {}
  ~RemoteBuffer() { Free(); }
  RemoteBuffer(const RemoteBuffer&) = delete;
  RemoteBuffer& operator=(const RemoteBuffer&) = delete;

  // AllocRemoteBuffer: a buffer valid in the process of `control`; false when none could be had.
  bool Allocate(HWND control);
  // FreeRemoteBuffer: releases the buffer and the handle obtained with it (also when allocation failed
  // part-way). Safe to call twice.
  void Free();
  // The buffer of a request the host did not answer in time: the host may still answer it later and write
  // into the buffer, so the memory stays with the host; only this object lets go of it.
  void Abandon();

  bool allocated() const { return address_ != nullptr; }
  // The buffer's address as the host's process sees it.
  char* address() const { return static_cast<char*>(address_); }
  bool Write(size_t offset, const void* source, size_t count);
  bool Read(size_t offset, void* destination, size_t count) const;

 private:
  const RemoteMemoryFunctions& functions_;
  HANDLE handle_ = nullptr;  // the host's process (NT family) or the mapping (95/98)
  void* address_ = nullptr;
  bool mapped_ = false;
};

}  // namespace retracer
