// Access to the shared block from the exports and the hook procedures, without any kernel object per call.
//
// Retracer's thread is the block's one writer (through the exports); the hook procedures on the host's thread
// read it on every call. A sequence counter keeps a reader from acting on a half-made change: the writer makes
// it odd before it changes the block and even again afterwards; a reader copies the block between two reads
// of the counter and keeps the copy only when the counter was even and unchanged. A reader that keeps finding
// the block in change gives up after a short bounded while, and its event passes on untouched: the host's
// thread never waits for Retracer's.
#pragma once

#include <windows.h>

#include "hook/shared_block.h"

namespace overhear {

// At library load in every process: creates or opens the block (zero-filled when new) and maps it, and keeps
// both until unload. False when the block could not be created.
bool OpenProcessResources();
void CloseProcessResources();

// The block for the duration of one call. Every call reads the block again; only the view onto it is kept
// from load to unload. Empty when the block cannot be opened or mapped.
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

// One change of the block by the writer: every store into the block happens while one of these lives.
class BlockChange {
 public:
  explicit BlockChange(TOverhearShared* block);
  ~BlockChange();
  BlockChange(const BlockChange&) = delete;
  BlockChange& operator=(const BlockChange&) = delete;

 private:
  volatile uint32_t* sequence_;
};

// The exchange part of the block (layout version 2), in the view kept from load to unload; null without one.
// Use it only when FilledLayoutVersion of the block read in the same call is 2 or more.
TOverhearExchange* SharedExchange();

// A consistent copy of the block. False when the block is not available, or stayed in change for the whole
// bounded wait.
bool ReadSharedBlock(TOverhearShared& out);

}  // namespace overhear
