#pragma once
// TzqParserState: the state that the parser and the syntax tree keep beside their objects,
// per thread and for the process, in one place. It is made by no one and owned by no object:
// a class of static parts, each made on its first use.
//
// Per thread (only the thread itself reads or writes its parts):
//  - NodeBlocks: the freed node blocks by size class behind TastNodeBase::AllocateBlock, and
//    the node ConstructInBlock is constructing. Plain data, zero-initialised and never
//    destroyed, so that a node freed by another thread-local object's destructor at the
//    thread's end still finds it; its blocks go back to the allocator when the thread ends
//    (zqASTNode.cpp), and blocks freed after that go straight back.
//  - KeptParseBuffers: the working buffers of the thread's finished parsers, for its next
//    parser (TzqBaseParser keeps a few, none grown past its kept capacity). Freed with the
//    thread.
//  - KeptTokenLists: the token lists and kind runs of the thread's finished scanners, for its
//    next scanner (TzqBaseScanner keeps a few of a small capacity). Freed with the thread.
// For the process:
//  - NodeExtras: the extras of the nodes that were not made by ConstructInBlock (a plain new,
//    a node on the stack or a member), whose blocks hold no field place for them. Any thread,
//    under its lock; made on first use and never destroyed, as a node may outlive the statics.
// The way points' pools keep theirs in TzqQBWayPointsCache (zqWayPoints.h).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

// The per-thread cache of freed node blocks behind TastNodeBase::AllocateBlock: one free list
// per size class of kNodeGrain bytes, each holding at most kNodeCacheCap blocks (the rest go
// back to the allocator), so that a parse, which makes and frees some hundred nodes, does not
// work the general allocator at every node. Blocks are plain allocations of their class's
// size: any thread may free one into its own cache (TzqParserState::NodeBlocks). The blocks come from the process's
// allocator, in classes of 8 bytes: the allocator a program chooses in its build (mimalloc, for the programs whose
// parses are large) keeps blocks of one size together in pages of their own and adds no word to a block; the C
// library's adds a word and rounds the sum up to 16, which a class of 8 bytes' grain fills no worse than a coarser one
// would. Here rather than in the .cpp so that making and freeing a node, whose size is known where it is made, takes no
// call.
namespace tast_detail {
#if defined(__has_feature)
#define TAST_HAS_FEATURE(x) __has_feature(x)
#else
#define TAST_HAS_FEATURE(x) 0
#endif
#if defined(__SANITIZE_ADDRESS__) || TAST_HAS_FEATURE(address_sanitizer)
inline constexpr bool kNodeCache = false;  // the address sanitizer sees every node's own allocation
#else
inline constexpr bool kNodeCache = true;
#endif
#undef TAST_HAS_FEATURE
inline constexpr std::size_t kNodeGrain = 8;
inline constexpr std::size_t kNodeClasses = 128;  // blocks up to 1016 bytes
inline constexpr int kNodeCacheCap = 8192;
// The size class of a block of size bytes: class c holds c * kNodeGrain bytes.
constexpr std::size_t BlockClass(std::size_t size) {
  return (size + kNodeGrain - 1) / kNodeGrain;
}
// A node's block: the field places it holds before the node, and its size class (kNodeClasses
// and above for a block of the general allocator's own, kUnknownClass for a node that was not
// made by ConstructInBlock, whose block is the node's plain new of its class's size, or none).
struct TNodeBlock {
  uint8_t Room;
  uint8_t Class;
};
inline constexpr uint8_t kUnknownClass = UINT8_MAX;
static_assert(kNodeClasses < kUnknownClass);
// The node TastNodeBase::ConstructInBlock is constructing and its block: the base's
// constructor takes the block when it is that node's.
struct TNextNode {
  const void* Node;
  TNodeBlock Block;
};
// A class's list is full once it holds kNodeCacheCap blocks; the drainer fills every count,
// so that a block freed after it goes back to the allocator with no other test. Next is kept
// here, beside the lists that making a node reads anyway.
struct TNodeFreeLists {
  void* Head[kNodeClasses];
  int Count[kNodeClasses];
  TNextNode Next;
};
extern constinit thread_local TNodeFreeLists gNodeFree;
}  // namespace tast_detail

struct TzqParseBuffers;     // zqBaseParser.h
struct TzqSpareTokenLists;  // zqBaseScanner.h

class TzqParserState {
 public:
  TzqParserState() = delete;

  // Per thread (see above).
  [[gnu::always_inline]] static tast_detail::TNodeFreeLists& NodeBlocks() { return tast_detail::gNodeFree; }
  static std::vector<std::unique_ptr<TzqParseBuffers>>& KeptParseBuffers();
  static std::vector<TzqSpareTokenLists>& KeptTokenLists();
  // The bytes of room the thread's kept parse buffers and token lists hold for its next parses.
  static std::size_t KeptBytes();

  // For the process (see above): node to its extras, under Lock.
  struct TNodeExtras {
    std::mutex Lock;
    std::unordered_map<const void*, void*> Map;
  };
  static TNodeExtras& NodeExtras();
};
