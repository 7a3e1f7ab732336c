// The remote buffer: memory committed in the host's process on the NT family; on Windows 95/98 a shared
// mapping, whose view has the same address in every process there. The 95/98 way cannot run on any system
// we can test on (every current Windows and Wine are of the NT family), so it is kept to the few calls it
// needs.
#include "host/remote_buffer_win.h"

#include <cstring>

namespace retracer {

bool RemoteBuffer::Allocate(HWND control) {
  Free();
  if (functions_.VirtualAllocEx && functions_.VirtualFreeEx) {
    DWORD pid = 0;
    GetWindowThreadProcessId(control, &pid);
    if (pid == 0) return false;
    handle_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (!handle_) return false;
    address_ = functions_.VirtualAllocEx(handle_, nullptr, kSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!address_) Free();
    return address_ != nullptr;
  }
  handle_ = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kSize, "MyRetracerMap");
  if (!handle_) return false;
  address_ = MapViewOfFile(handle_, FILE_MAP_ALL_ACCESS, 0, 0, 0);
  mapped_ = address_ != nullptr;
  if (!address_) Free();
  return address_ != nullptr;
}

void RemoteBuffer::Free() {
  if (address_) {
    if (mapped_) {
      UnmapViewOfFile(address_);
    } else {
      functions_.VirtualFreeEx(handle_, address_, 0, MEM_RELEASE);
    }
  }
  if (handle_) CloseHandle(handle_);
  handle_ = nullptr;
  address_ = nullptr;
  mapped_ = false;
}

void RemoteBuffer::Abandon() {
  address_ = nullptr;
  mapped_ = false;
  Free();
}

bool RemoteBuffer::Write(size_t offset, const void* source, size_t count) {
  if (!address_ || offset + count > kSize) return false;
  if (mapped_) {
    std::memcpy(address() + offset, source, count);
    return true;
  }
  SIZE_T written = 0;
  return WriteProcessMemory(handle_, address() + offset, source, count, &written) && written == count;
}

bool RemoteBuffer::Read(size_t offset, void* destination, size_t count) const {
  if (!address_ || offset + count > kSize) return false;
  if (mapped_) {
    std::memcpy(destination, address() + offset, count);
    return true;
  }
  SIZE_T read = 0;
  return ReadProcessMemory(handle_, address() + offset, destination, count, &read) && read == count;
}

}  // namespace retracer
