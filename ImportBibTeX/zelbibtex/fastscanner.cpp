// The reader's token objects and their recycling.
#include "zelbibtex/fastscanner.h"

#include <new>
#include <vector>

namespace zelbib {

namespace {

// Token objects that were dropped, for reuse; one list per thread, as reads run on any thread.
struct TokenPool {
  std::vector<void*> free;
  ~TokenPool() {
    for (void* p : free) ::operator delete(p);
  }
};

thread_local TokenPool pool;

// The parser's token buffer drops consumed tokens a few thousand at a time.
const size_t kPoolLimit = 16384;

}  // namespace

void* ReaderToken::operator new(size_t size) {
  if (size == sizeof(ReaderToken) && !pool.free.empty()) {
    void* p = pool.free.back();
    pool.free.pop_back();
    return p;
  }
  return ::operator new(size);
}

void ReaderToken::operator delete(void* p, size_t size) {
  if (size == sizeof(ReaderToken) && pool.free.size() < kPoolLimit) {
    pool.free.push_back(p);
    return;
  }
  ::operator delete(p);
}

void FastScanner::slowConsume() { antlr::CharScanner::consume(); }

void FastScanner::slowSkipBlanks() {
  bool save = saveConsumedInput;
  saveConsumedInput = false;
  for (;;) {
    int c = LA(1);
    if (c == ' ' || c == '\t') {
      consume();
    } else if (c == '\n') {
      consume();
      newline();
    } else if (c == '\r' && LA(2) == '\n') {
      consume();
      consume();
      newline();
    } else {
      break;
    }
  }
  saveConsumedInput = save;
}

}  // namespace zelbib
