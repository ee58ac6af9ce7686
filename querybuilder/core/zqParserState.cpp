/*
 * Defines the storage behind the shared parser state: the thread-local lists are built on a
 * thread's first call, while the node free lists need no construction at all.
 */
#include "zqParserState.h"

#include "zqBaseParser.h"
#include "zqBaseScanner.h"

constinit thread_local tast_detail::TNodeFreeLists tast_detail::gNodeFree{};  // zero-initialised, never destroyed

std::vector<std::unique_ptr<TzqParseBuffers>>& TzqParserState::KeptParseBuffers() {
  thread_local std::vector<std::unique_ptr<TzqParseBuffers>> kept;
  return kept;
}

std::vector<TzqSpareTokenLists>& TzqParserState::KeptTokenLists() {
  thread_local std::vector<TzqSpareTokenLists> kept;
  return kept;
}

std::size_t TzqParserState::KeptBytes() {
  std::size_t n = 0;
  for (const auto& b : KeptParseBuffers()) n += b->Bytes();
  // Counts capacity, not size: what matters is the memory held, even by an empty list.
  for (const auto& l : KeptTokenLists()) n += l.Tokens.capacity() * sizeof(TzqToken) + l.Kinds.capacity() * sizeof(int);
  return n;
}

TzqParserState::TNodeExtras& TzqParserState::NodeExtras() {
  static TNodeExtras* extras = new TNodeExtras;  // never destroyed: a node may outlive the statics
  return *extras;
}
