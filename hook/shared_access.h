// Access to the shared block from the exports and the hook procedures, and the lock under which the hook
// procedures copy it.
#pragma once

#include <windows.h>

#include "hook/shared_block.h"

namespace overhear {

// At library load in every process: creates or opens the block (zero-filled when new) and the lock, and keeps
// them until unload. False when the block could not be created.
bool OpenProcessResources();
void CloseProcessResources();

// The block for the duration of one call. Every call reads the block again; only the view onto it may be kept
// from load to unload (see shared_access.cpp). Empty when the block cannot be opened or mapped.
class SharedView {
 public:
  SharedView();
  ~SharedView();
  SharedView(const SharedView&) = delete;
  SharedView& operator=(const SharedView&) = delete;
  explicit operator bool() const { return block_ != nullptr; }
  TOverhearShared* get() const { return block_; }
  TOverhearShared* operator->() const { return block_; }

 private:
  HANDLE handle_ = nullptr;  // only when this call opened the block itself
  TOverhearShared* block_ = nullptr;
};

// Held while a hook procedure copies the block. The wait is bounded: a call that cannot get the lock in time
// passes its event on untouched instead of stalling the host's thread.
class ReadLock {
 public:
  ReadLock();
  ~ReadLock();
  ReadLock(const ReadLock&) = delete;
  ReadLock& operator=(const ReadLock&) = delete;
  explicit operator bool() const { return acquired_; }

 private:
  bool acquired_ = false;
  bool owns_ = false;
};

// Copies the block under the lock. False when the lock or the block is not available.
bool ReadSharedBlock(TOverhearShared& out);

}  // namespace overhear
