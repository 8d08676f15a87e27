// The read in pieces: the file is cut at '@'s that begin their lines, the pieces are read side by
// side, and a piece's read is kept from the place where the read before it stopped.
//
// A read passes through marks: the start of each pass, and the '@' of each command, where the
// only state a read carries on with is its place (offset, line, column) and the comment text
// collected since an entry last took it. A piece is read from its start until it meets a mark at
// or after the start of the next piece. The next piece's read is kept from its own mark that
// equals that one (place and kind alike), the comment text carried over; when it has none, it
// is read again from there. What is kept is then what one read from the start would have made.
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>
#include <unistd.h>

#include <sched.h>
#include <algorithm>
#include <antlr/CharScanner.hpp>
#include <antlr/TokenStreamSelector.hpp>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <functional>
#include <istream>
#include <mutex>
#include <optional>
#include <streambuf>
#include <thread>
#include <unordered_map>
#include <utility>

#include "machine/cores.h"
#include "zelbibtex/blockinput.h"
#include "zelbibtex/file.h"
#include "zelbibtex/parsedbibfile.h"
#include "zelbibtex/readpass.h"

namespace zelbib {

namespace {

// Pieces are at least this long, so that setting up a read costs little beside it, and there
// are a few per thread, so that threads that finish early take more.
constexpr uint64_t kSmallestPiece = 64 * 1024;
constexpr unsigned kPiecesPerThread = 4;
constexpr size_t kMarksKept = 64;
// What a piece's read reads at a time: each thread holds a window of it.
constexpr size_t kPieceBlock = 1 << 14;

// A regular file open for reading at any offset from several threads; none when the file is
// anything else or empty. Its bytes are read in blocks where they are needed: a copy of the whole
// file would cost its size again.
class OpenFile {
 public:
  explicit OpenFile(const std::string& fileName) {
    // Only a regular file is opened here: opening a FIFO, even without waiting, would let its
    // writer through to a reader that closes at once, and the one-thread read would then wait
    // for a writer that is gone.
    struct stat st;
    if (::stat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    fd_ = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ >= 0 && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
      size_ = static_cast<uint64_t>(st.st_size);
  }
  ~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  uint64_t size() const { return size_; }

  // Up to `n` bytes from `offset` into `to`; fewer only at the end of the file (or when it
  // shrank since it was opened).
  size_t read(uint64_t offset, char* to, size_t n) const {
    size_t got = 0;
    while (got < n && offset + got < size_) {
      const ssize_t r = ::pread(fd_, to + got, n - got, static_cast<off_t>(offset + got));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      got += static_cast<size_t>(r);
    }
    return got;
  }

  // Calls `f(bytes, length, offset)` on the bytes of [from, to) block by block.
  template <class F>
  void scan(uint64_t from, uint64_t to, F&& f) const {
    std::vector<char> block(kBlock);
    while (from < to) {
      const size_t got =
          read(from, block.data(), static_cast<size_t>(std::min<uint64_t>(kBlock, to - from)));
      if (got == 0) return;
      if (!f(block.data(), got, from)) return;
      from += got;
    }
  }

  uint64_t lineFeeds(uint64_t from, uint64_t to) const {
    uint64_t n = 0;
    scan(from, to, [&](const char* p, size_t length, uint64_t) {
      n += static_cast<uint64_t>(std::count(p, p + length, '\n'));
      return true;
    });
    return n;
  }

 private:
  // Small: every thread keeps one.
  static constexpr size_t kBlock = 1 << 14;
  int fd_ = -1;
  uint64_t size_ = 0;
};

// A stream over the bytes of an open file from an offset on.
class FileRangeBuffer : public std::streambuf {
 public:
  FileRangeBuffer(const OpenFile& file, uint64_t from) : file_(file), next_(from) {}

 protected:
  std::streamsize xsgetn(char* s, std::streamsize n) override {
    const size_t got = file_.read(next_, s, static_cast<size_t>(n));
    next_ += got;
    return static_cast<std::streamsize>(got);
  }
  int_type underflow() override {
    const size_t got = file_.read(next_, &byte_, 1);
    if (got == 0) return traits_type::eof();
    ++next_;
    setg(&byte_, &byte_, &byte_ + 1);
    return traits_type::to_int_type(byte_);
  }

 private:
  const OpenFile& file_;
  uint64_t next_;
  char byte_ = 0;
};

// A place of a read at which it depends on nothing before but that place and the comment text.
struct Mark {
  uint64_t offset = 0;
  int line = 1;
  int column = 1;
  bool passStart = true;  // else the '@' of a command, once the file-level lexer took it
  // The column of the '@' before the lexer took it: where a pass started here begins.
  int startColumn = 1;

  bool operator==(const Mark& o) const {
    return offset == o.offset && line == o.line && column == o.column && passStart == o.passStart;
  }
};

// What a piece's read had made when it reached a mark.
struct Snapshot {
  Mark mark;
  size_t entries = 0;
  size_t preamble = 0;
  size_t definitions = 0;
  size_t undefinedUses = 0;
  size_t warnings = 0;
  size_t errors = 0;
  size_t commentLength = 0;  // of the comment text collected
  unsigned pass = 0;
};

struct Warning {
  std::string message;
  std::string file;
  unsigned line;
};

// Thrown where a piece's read meets the mark it ends at.
struct PieceEnds {};

// A read from a mark up to the first mark at or after `stop`, or to the end of the file.
struct PieceRead {
  enum End { Stopped, Finished, Failed };

  Mark from;
  uint64_t stop = 0;

  std::unique_ptr<File> file;
  std::vector<File::Definition> definitions;
  std::vector<std::pair<std::string, unsigned int>> undefinedUses;
  std::vector<Warning> warnings;
  std::vector<parsing_error> errors;
  // The first marks passed, in order, `from` first, and `wanted` when passed: the read before
  // this one nearly always stops at one of the first.
  std::vector<Snapshot> marks;
  std::optional<Mark> wanted;
  std::vector<Snapshot> passes;         // the starts of its passes after the first
  std::optional<Snapshot> lastCommand;  // the mark of the command read last
  // Entries whose command failed: they never took the comment text collected before them.
  std::vector<size_t> unfinished;
  End end = Failed;
  Snapshot last;            // at the end: the mark stopped at, or the totals
  std::string lastComment;  // the comment text collected at the end

  std::exception_ptr crash;
  bool done = false;

  void note(const Snapshot& s) {
    if (marks.size() < kMarksKept || (wanted && s.mark == *wanted)) marks.push_back(s);
  }
};

// The parse context of a piece's read: it notes the marks, ends the read at `stop` and keeps the
// warnings for later.
class PieceContext : public ParsedBibFile {
 public:
  PieceContext(PieceRead& read, antlr::TokenStreamSelector* s, Compliance quote, uint64_t base,
               unsigned pass, const std::atomic<bool>& cancelled)
      : ParsedBibFile(read.file.get(), s, quote),
        read_(read),
        base_(base),
        pass_(pass),
        cancelled_(cancelled) {}

  Snapshot snapshot(const Mark& m) const {
    Snapshot s;
    s.mark = m;
    s.entries = read_.file->entries().size();
    s.preamble = read_.file->preambleComponents().size();
    s.definitions = read_.definitions.size();
    s.undefinedUses = read_.undefinedUses.size();
    s.warnings = read_.warnings.size();
    s.errors = read_.errors.size();
    s.commentLength = currentComment().size();
    s.pass = pass_;
    return s;
  }

  void commandStarts(uint64_t offset) override {
    ParsedBibFile::commandStarts(offset);
    Mark m;
    m.offset = base_ + offset;
    m.passStart = false;
    if (auto* lexer = dynamic_cast<antlr::CharScanner*>(selector()->getCurrentStream())) {
      m.line = lexer->getLine();
      m.column = lexer->getColumn();
      m.startColumn = lexer->getInputState()->tokenStartColumn;
    }
    if (m.offset >= read_.stop || cancelled_.load(std::memory_order_relaxed)) {
      read_.last = snapshot(m);
      read_.lastComment = currentComment();
      read_.end = PieceRead::Stopped;
      throw PieceEnds();
    }
    read_.lastCommand = snapshot(m);
    read_.note(*read_.lastCommand);
  }

  void issueWarning(const std::string& v, const std::string& f, unsigned int l) override {
    read_.warnings.push_back({v, f, l});
  }

 private:
  PieceRead& read_;
  uint64_t base_;
  unsigned pass_;
  const std::atomic<bool>& cancelled_;
};

}  // namespace

// Reads one file in pieces into a `File`; a friend of it, to move the pieces' entries in.
class ParallelRead {
 public:
  /// Cuts the file itself where `starts` is empty, else at the offsets of `starts`.
  ParallelRead(File& target, const std::string& fileName, int o, bool recovering,
               const OpenFile& bytes, unsigned threads, std::vector<uint64_t> starts = {})
      : target_(target),
        fileName_(fileName),
        quote_(static_cast<Compliance>(o & 3)),
        recovering_(recovering),
        input_(bytes),
        size_(bytes.size()),
        threads_(threads),
        starts_(std::move(starts)) {}

  // The errors, in order; in a plain read, the one that ended it.
  std::vector<parsing_error> run();

 private:
  void cut();
  uint64_t lineFeedsBefore(uint64_t offset) const;
  // A thread that reads, by the order in which it first did.
  struct Slot {
    unsigned index;
  };
  // Reads `r` on the thread of `slot`.
  void readPiece(PieceRead& r, const Slot& slot) const;
  // The slot of the calling thread, made when it has none. The arena's own numbers of its
  // threads do not do: they may exceed its concurrency, and the caller's thread has one of
  // another arena.
  Slot slotHere();
  // The first mark of `r` equal to `m`; none when it passed no such mark.
  static const Snapshot* markOf(const PieceRead& r, const Mark& m);
  // Merges the pieces in order as far as they are read, on the thread that calls it, of slot
  // `slot`, unless another thread is doing so; called by each read once it is done.
  void putTogether(std::vector<PieceRead>& reads, const Slot& slot);
  // Merges `r`, read from where the read before it stopped or read again here when it has no
  // such mark; false when the read ends there.
  bool putTogether(PieceRead& r, const Slot& slot);
  // Passes the warnings of the pieces put together to the target's sink, here, until all are
  // put together.
  void passWarnings();
  // Moves what `r` made from `from` on into the target; false when the read ends there.
  bool merge(PieceRead& r, const Snapshot& from);

  File& target_;
  const std::string& fileName_;
  Compliance quote_;
  bool recovering_;
  const OpenFile& input_;
  uint64_t size_;
  unsigned threads_;

  std::vector<uint64_t> starts_;     // of the pieces, then the size
  std::vector<uint64_t> lineFeeds_;  // before each start
  std::atomic<bool> cancelled_{false};

  // Under mutex_: the slots of the threads that read.
  std::unordered_map<std::thread::id, Slot> slots_;
  std::vector<parsing_error> errors_;
  std::string comment_;
  // Runs `work` on the arena's threads; run() waits for all of it before it returns.
  void later(std::function<void()> work);

  tbb::task_arena* arena_ = nullptr;
  std::mutex mutex_;
  std::condition_variable finished_;
  size_t running_ = 0;
  std::exception_ptr laterFailure_;  // the first failure of the work given to `later`

  // Under mutex_: the piece to put together next, whether a thread is doing so, and whether
  // all is put together (or a failure ended it).
  size_t next_ = 0;
  bool merging_ = false;
  bool together_ = false;
  std::exception_ptr failure_;
  std::vector<std::string> warnings_;  // for the sink, in order
  // Touched by the thread putting pieces together only: where the last piece merged stopped,
  // and where its read started.
  Mark at_;
  const Mark* readFrom_ = nullptr;
};

namespace {

// Whether the bytes at `p` (before `end`) read "@comment", in any letter case: the file-level
// grammar takes that for comment text, so a piece starting there would start nowhere useful.
bool commentWord(const char* p, const char* end) {
  static const char kWord[] = "@comment";
  const size_t n = sizeof(kWord) - 1;
  if (static_cast<size_t>(end - p) < n) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = p[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kWord[i]) return false;
  }
  return true;
}

}  // namespace

void ParallelRead::cut() {
  if (!starts_.empty()) {
    std::vector<uint64_t> given;
    given.swap(starts_);
    starts_.push_back(0);
    for (uint64_t s : given)
      if (s > starts_.back() && s < size_) starts_.push_back(s);
    starts_.push_back(size_);
    lineFeeds_.assign(starts_.size(), 0);
    return;
  }
  const uint64_t pieces = std::max<uint64_t>(
      1, std::min<uint64_t>(size_ / kSmallestPiece, uint64_t(threads_) * kPiecesPerThread));
  starts_.push_back(0);
  // A line-start '@' is nearly always near: a page at a time.
  std::vector<char> block(1 << 12);
  for (uint64_t k = 1; k < pieces; ++k) {
    // The first '@' after a line feed from the k-th share on, unless it is a comment's.
    uint64_t at = std::max(size_ / pieces * k, starts_.back() + 1);
    uint64_t found = 0;
    while (found == 0 && at < size_) {
      const size_t length = input_.read(at, block.data(), block.size());
      if (length < 2) break;
      const char* p = block.data();
      const char* end = p + length;
      for (const char* nl = p;
           (nl = static_cast<const char*>(std::memchr(nl, '\n', static_cast<size_t>(end - nl))));
           ++nl) {
        if (nl + 1 == end) break;
        if (nl[1] == '@' && !commentWord(nl + 1, end)) {
          found = at + static_cast<uint64_t>(nl + 1 - p);
          break;
        }
      }
      // The last byte again, should it be a line feed.
      at += length - 1;
    }
    if (found == 0) break;
    starts_.push_back(found);
  }
  starts_.push_back(size_);
  lineFeeds_.assign(starts_.size(), 0);
}

uint64_t ParallelRead::lineFeedsBefore(uint64_t offset) const {
  size_t k = static_cast<size_t>(std::upper_bound(starts_.begin(), starts_.end() - 1, offset) -
                                 starts_.begin() - 1);
  return lineFeeds_[k] + input_.lineFeeds(starts_[k], offset);
}

ParallelRead::Slot ParallelRead::slotHere() {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = slots_.find(std::this_thread::get_id());
  if (found != slots_.end()) return found->second;
  const Slot slot{static_cast<unsigned>(slots_.size())};
  slots_.emplace(std::this_thread::get_id(), slot);
  return slot;
}

void ParallelRead::readPiece(PieceRead& r, const Slot& slot) const {
  // Its field nodes in blocks of its own, so that the piece's memory can go as a whole.
  r.file = std::make_unique<File>();
  r.file->slot_ = slot.index;
  r.file->keptFields_ = target_.keptFields_;
  r.file->definitions_ = &r.definitions;
  r.file->undefinedUses_ = &r.undefinedUses;
  if (cancelled_.load(std::memory_order_relaxed)) {
    r.end = PieceRead::Failed;
    return;
  }
  FileRangeBuffer bytes(input_, r.from.offset);
  std::istream in(&bytes);
  BlockInputBuffer input(in, kPieceBlock);
  if (recovering_) input.countLineFeeds();
  const uint64_t base = r.from.offset;
  const uint64_t lineFeedsToBase = recovering_ ? lineFeedsBefore(base) : 0;
  int line = r.from.line;
  int column = r.from.passStart ? r.from.column : r.from.startColumn;
  for (unsigned pass = 0;; ++pass) {
    antlr::TokenStreamSelector selector;
    PieceContext context(r, &selector, quote_, base, pass, cancelled_);
    Mark start;
    start.offset = base + input.offset();
    start.line = line;
    start.column = start.startColumn = column;
    start.passStart = true;
    if (pass > 0 && start.offset >= r.stop) {
      r.last = context.snapshot(start);
      r.lastComment.clear();
      r.end = PieceRead::Stopped;
      return;
    }
    const Snapshot mark = context.snapshot(start);
    r.note(mark);
    if (pass > 0) r.passes.push_back(mark);
    detail::Failure failure;
    bool stopped = false;
    std::optional<parsing_error> e = detail::failureOf(fileName_, [&] {
      try {
        detail::readPass(context, selector, fileName_, input, line, column,
                         recovering_ ? &failure : nullptr);
      } catch (const PieceEnds&) {
        stopped = true;
      }
    });
    if (stopped) return;
    if (!e) {
      r.last = context.snapshot(start);
      r.lastComment = r.file->comment();
      r.end = PieceRead::Finished;
      return;
    }
    const size_t entries = r.file->entries().size();
    if (context.inCommand() && r.lastCommand && r.lastCommand->pass == pass &&
        r.lastCommand->entries < entries)
      r.unfinished.push_back(entries - 1);
    if (!recovering_) {
      r.errors.push_back(std::move(*e));
      r.end = PieceRead::Failed;
      return;
    }
    detail::FieldCounter counter;
    const bool more =
        detail::toNextCommandLine(input, failure.restartFrom, failure.inEntry ? &counter : nullptr);
    if (failure.inEntry)
      r.errors.push_back(detail::withLosses(
          *e, r.file->entries().back(), r.file->droppedFields(), counter.fields(),
          e->isInline() ? failure.line : static_cast<int>(e->line())));
    else
      r.errors.push_back(std::move(*e));
    if (!more) {
      r.end = PieceRead::Failed;
      return;
    }
    line = static_cast<int>(1 + lineFeedsToBase + input.lineFeedsBefore(input.offset()));
    column = 1;
  }
}

const Snapshot* ParallelRead::markOf(const PieceRead& r, const Mark& m) {
  auto it =
      std::lower_bound(r.marks.begin(), r.marks.end(), m.offset,
                       [](const Snapshot& s, uint64_t offset) { return s.mark.offset < offset; });
  for (; it != r.marks.end() && it->mark.offset == m.offset; ++it)
    if (it->mark == m) return &*it;
  return nullptr;
}

bool ParallelRead::merge(PieceRead& r, const Snapshot& from) {
  File& piece = *r.file;
  // The first pass of the piece after `from`, if any: the comment text carried over ends there.
  const Snapshot* nextPass = nullptr;
  for (const Snapshot& s : r.passes)
    if (s.pass > from.pass) {
      nextPass = &s;
      break;
    }
  const bool entryInPass =
      from.entries < piece.entries_.size() &&
      (nextPass == nullptr || nextPass->entries > from.entries) &&
      std::find(r.unfinished.begin(), r.unfinished.end(), from.entries) == r.unfinished.end();

  if (entryInPass) {
    FileEntry& e = piece.entries_[from.entries];
    e.setComment(comment_ + e.comment().substr(from.commentLength));
  }
  // The entries move on the arena's threads while pieces are still read, into slots made here.
  // Freed by them, the memory of the piece's entries serves the pieces read after it.
  std::vector<FileEntry*> slots;
  const size_t base = target_.entries_.size();
  if (from.entries < piece.entries_.size()) {
    target_.entries_.resize(base + piece.entries_.size() - from.entries);
    slots.reserve(target_.entries_.size() - base);
    for (size_t i = base; i < target_.entries_.size(); ++i) slots.push_back(&target_.entries_[i]);
  }
  const size_t first = from.entries;
  for (size_t i = from.preamble; i < piece.preambleComponents_.size(); ++i)
    target_.preambleComponents_.push_back(std::move(piece.preambleComponents_[i]));
  // The definitions, in order, on the target's macros: one that names macros expands them as
  // they stand, and a use counts as undefined when the target has no such macro. The piece
  // defines none itself, so it recorded every use.
  size_t use = from.undefinedUses;
  auto usesUpTo = [&](size_t end) {
    for (; use < end; ++use) {
      const auto& [name, line] = r.undefinedUses[use];
      if (!target_.isDefined(name)) target_.recordUndefinedUse(name, line);
    }
  };
  for (size_t i = from.definitions; i < r.definitions.size(); ++i) {
    File::Definition& d = r.definitions[i];
    usesUpTo(d.usesBefore);
    bool nested = false;
    for (const ValuePart& p : d.parts) nested = nested || p.type() == String;
    if (nested)
      target_.nestedTexts_[d.name] = target_.expandedText(d.parts);
    else if (!target_.nestedTexts_.empty())
      target_.nestedTexts_.erase(d.name);
    target_.strings_[std::move(d.name)] = std::move(d.parts);
  }
  usesUpTo(r.undefinedUses.size());
  // The uses in the fields the entries taken dropped, of macros the target still lacks.
  for (File::DroppedUse& d : piece.droppedUses_)
    if (d.entry >= first && !target_.isDefined(d.name))
      target_.droppedUses_.push_back({std::move(d.name), d.line, base + d.entry - first});
  if (from.warnings < r.warnings.size()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (size_t i = from.warnings; i < r.warnings.size(); ++i)
        warnings_.push_back(ParsedBibFile::warningLine(r.warnings[i].message, r.warnings[i].file,
                                                       r.warnings[i].line));
    }
    finished_.notify_all();
  }
  for (size_t i = from.errors; i < r.errors.size(); ++i) errors_.push_back(std::move(r.errors[i]));

  if (r.end != PieceRead::Failed) {
    if (r.last.mark.passStart && r.end == PieceRead::Stopped)
      comment_.clear();
    else if (nextPass != nullptr || from.entries < r.last.entries)
      comment_ = r.lastComment;
    else
      comment_ += r.lastComment.substr(from.commentLength);
    if (r.end == PieceRead::Finished) target_.comment_ = comment_;
  }
  // What the piece holds is freed there too, by the threads whose memory it is in.
  later([this, &piece, first, slots = std::move(slots), definitions = std::move(r.definitions),
         uses = std::move(r.undefinedUses), marks = std::move(r.marks),
         passes = std::move(r.passes)]() mutable {
    for (size_t i = 0; i < slots.size(); ++i) {
      slots[i]->~FileEntry();
      ::new (slots[i])
          FileEntry(std::move(piece.entries_[first + i]), &target_, FileEntry::PoolKey());
    }
    piece.entries_.clear();
    piece.entries_.shrink_to_fit();
    std::vector<File::DroppedUse>().swap(piece.droppedUses_);
    definitions = decltype(definitions)();
    uses = decltype(uses)();
    marks = decltype(marks)();
    passes = decltype(passes)();
  });
  target_.donors_.push_back(std::move(r.file));
  target_.donorEnds_.push_back(target_.entries_.size());
  return r.end == PieceRead::Stopped;
}

void ParallelRead::later(std::function<void()> work) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++running_;
  }
  arena_->enqueue([this, work = std::move(work)] {
    std::exception_ptr failure;
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (failure && !laterFailure_) laterFailure_ = failure;
    --running_;
    finished_.notify_all();
  });
}

void ParallelRead::putTogether(std::vector<PieceRead>& reads, const Slot& slot) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (merging_) return;
  merging_ = true;
  while (!together_) {
    PieceRead& r = reads[next_];
    if (next_ > 0 && at_.offset >= r.stop) {
      together_ = ++next_ == reads.size();
      continue;
    }
    if (!r.done) break;
    lock.unlock();
    bool goesOn = false;
    std::exception_ptr failure;
    try {
      goesOn = putTogether(r, slot);
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    if (failure && !failure_) failure_ = failure;
    together_ = together_ || failure || !goesOn || ++next_ == reads.size();
  }
  merging_ = false;
  // Reads still running once all is put together are of no use.
  if (together_) cancelled_ = true;
  finished_.notify_all();
}

bool ParallelRead::putTogether(PieceRead& r, const Slot& slot) {
  if (r.crash) std::rethrow_exception(r.crash);
  if (readFrom_ == nullptr) readFrom_ = &r.from;
  const Snapshot* from = markOf(r, at_);
  if (from == nullptr) {
    // Read again from the mark, here; should a pass started there not pass that very mark,
    // from where the read that reached it started.
    const Mark earlier = *readFrom_;
    const uint64_t stop = r.stop;
    for (const Mark& start : {at_, earlier}) {
      const Mark wanted = at_;
      r = PieceRead();
      r.from = start;
      r.stop = stop;
      r.wanted = wanted;
      readPiece(r, slot);
      from = markOf(r, at_);
      if (from != nullptr) break;
    }
    if (from == nullptr) throw parsing_error("Unknown exception in readFromFile");
  }
  readFrom_ = &r.from;
  const bool goesOn = merge(r, *from);
  if (goesOn) at_ = r.last.mark;
  return goesOn;
}

void ParallelRead::passWarnings() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    finished_.wait(lock, [&] { return together_ || !warnings_.empty(); });
    if (warnings_.empty()) return;
    std::vector<std::string> due;
    due.swap(warnings_);
    lock.unlock();
    std::exception_ptr failure;
    try {
      for (const std::string& w : due) target_.warn(w);
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    if (failure) {
      // A sink that fails ends the read, as a failure of the read would.
      if (!failure_) failure_ = failure;
      together_ = true;
      cancelled_ = true;
      return;
    }
  }
}

std::vector<parsing_error> ParallelRead::run() {
  target_.sources_.emplace_back(target_.entries_.size(), fileName_);
  target_.threads_ = std::max(target_.threads_, threads_);
  cut();
  const size_t pieces = starts_.size() - 1;
  // This thread reads the first piece beside the arena's threads, which are all oneTBB's, beyond
  // its default of one fewer than the cores.
  machine::capMallocArenasForThreads(threads_ + 1);
  tbb::global_control workers(tbb::global_control::max_allowed_parallelism, threads_ + 1);
  tbb::task_arena arena(static_cast<int>(threads_), 0);
  arena_ = &arena;
  arena.execute([&] {
    std::vector<uint64_t> counts(pieces);
    tbb::parallel_for(size_t(0), pieces,
                      [&](size_t k) { counts[k] = input_.lineFeeds(starts_[k], starts_[k + 1]); });
    for (size_t k = 0; k < pieces; ++k) lineFeeds_[k + 1] = lineFeeds_[k] + counts[k];
  });

  std::vector<PieceRead> reads(pieces);
  for (size_t k = 0; k < pieces; ++k) {
    PieceRead& r = reads[k];
    r.from.offset = starts_[k];
    r.from.line = static_cast<int>(1 + lineFeeds_[k]);
    r.stop = k + 1 < pieces ? starts_[k + 1] : size_ + 1;
  }
  const Slot here = slotHere();
  // All the work given to the arena is done before this returns, since it refers to what lives
  // here.
  struct WaitForAll {
    ParallelRead& read;
    ~WaitForAll() {
      std::unique_lock<std::mutex> lock(read.mutex_);
      read.finished_.wait(lock, [&] { return read.running_ == 0; });
      read.arena_ = nullptr;
    }
  } waitForAll{*this};
  for (size_t k = 1; k < pieces; ++k) {
    later([&, k] {
      PieceRead& r = reads[k];
      Slot slot{0};
      try {
        slot = slotHere();
        readPiece(r, slot);
      } catch (...) {
        r.crash = std::current_exception();
      }
      {
        std::lock_guard<std::mutex> lock(mutex_);
        r.done = true;
      }
      putTogether(reads, slot);
    });
  }
  // The first piece is read here, while the others are read side by side; the pieces are put
  // together by whichever thread finds the next one read, and this one passes the warnings on.
  try {
    readPiece(reads[0], here);
  } catch (...) {
    reads[0].crash = std::current_exception();
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    reads[0].done = true;
  }
  putTogether(reads, here);
  passWarnings();
  // What was put together stays in the target, whatever ends the read, which is then an error.
  cancelled_ = true;
  std::exception_ptr failure;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    finished_.wait(lock, [&] { return running_ == 0; });
    failure = failure_ ? failure_ : laterFailure_;
  }
  if (failure)
    errors_.push_back(*detail::failureOf(fileName_, [&] { std::rethrow_exception(failure); }));
  return std::move(errors_);
}

std::vector<parsing_error> detail::readInPieces(File& file, const std::string& fileName, int o,
                                                bool recovering, unsigned threads,
                                                std::vector<uint64_t> starts) {
  OpenFile bytes(fileName);
  if (bytes.size() == 0) {
    if (recovering) return file.readFromFileRecovering(fileName, o);
    std::optional<parsing_error> e = failureOf(fileName, [&] { file.readFromFile(fileName, o); });
    return e ? std::vector<parsing_error>{*e} : std::vector<parsing_error>();
  }
  return ParallelRead(file, fileName, o, recovering, bytes, std::max(1u, threads),
                      std::move(starts))
      .run();
}

File::~File() {
  // Below this, spreading the work costs more than it saves.
  constexpr size_t kManyEntries = 4096;
  if (threads_ < 2 || entries_.size() < kManyEntries) return;
  try {
    // Runs of entries whose fields share a pool, a pool's on one thread as it is not
    // thread-safe, and those of the pieces read on one thread together: their memory is in
    // that thread's malloc arena, which a thread freeing other pieces need not wait for.
    std::unordered_map<const NodePool*, unsigned> slots;
    unsigned slotCount = 0;
    for (const std::unique_ptr<File>& d : donors_) {
      if (!d) continue;
      slots.emplace(&d->fieldNodes_, d->slot_);
      slotCount = std::max(slotCount, d->slot_ + 1);
    }
    std::vector<std::vector<std::pair<size_t, size_t>>> runs(slotCount + 1);
    const NodePool* pool = nullptr;
    std::vector<std::pair<size_t, size_t>>* group = nullptr;
    for (size_t i = 0; i < entries_.size(); ++i) {
      const NodePool* p = entries_[i].fields().get_allocator().pool();
      if (group == nullptr || p != pool || p == nullptr) {
        auto slot = slots.find(p);
        group = &runs[slot == slots.end() ? slotCount : slot->second];
        group->emplace_back(i, i);
      }
      ++group->back().second;
      pool = p;
    }
    tbb::task_arena arena(static_cast<int>(threads_));
    arena.execute([&] {
      // The macros from the start, their values on several threads and their names on one.
      tbb::task_group macros;
      macros.run([&] {
        std::vector<ValueParts*> values;
        values.reserve(strings_.size());
        for (auto& kv : strings_) values.push_back(&kv.second);
        tbb::parallel_for(tbb::blocked_range<size_t>(0, values.size(), 1024),
                          [&](const tbb::blocked_range<size_t>& r) {
                            for (size_t i = r.begin(); i < r.end(); ++i)
                              ValueParts().swap(*values[i]);
                          });
        strings_.clear();
        nestedTexts_.clear();
      });
      tbb::parallel_for(size_t(0), runs.size(), [&](size_t k) {
        // Left as empty entries, which the deque frees at once.
        for (const auto& [first, last] : runs[k])
          for (size_t i = first; i < last; ++i) {
            entries_[i].~FileEntry();
            ::new (&entries_[i]) FileEntry();
          }
      });
      macros.wait();
      // The pools and their memory, once no entry uses them.
      tbb::parallel_for(size_t(0), donors_.size(), [&](size_t k) { donors_[k].reset(); });
    });
  } catch (...) {
    // What is left is freed on this thread.
  }
}

namespace {

unsigned threadsFor(unsigned threads) { return threads == 0 ? machine::usableCores() : threads; }

}  // namespace

void File::readFromFile(const std::string& fileName, int o, unsigned threads) {
  threads = threadsFor(threads);
  if (threads > 1) {
    OpenFile bytes(fileName);
    if (bytes.size() >= 2 * kSmallestPiece) {
      std::vector<parsing_error> errors;
      std::optional<parsing_error> failure = detail::failureOf(fileName, [&] {
        errors = ParallelRead(*this, fileName, o, false, bytes, threads).run();
      });
      if (failure) throw *failure;
      if (!errors.empty()) throw errors.front();
      return;
    }
  }
  readFromFile(fileName, o);
}

std::vector<parsing_error> File::readFromFileRecovering(const std::string& fileName, int o,
                                                        unsigned threads) {
  threads = threadsFor(threads);
  if (threads > 1) {
    OpenFile bytes(fileName);
    if (bytes.size() >= 2 * kSmallestPiece) {
      std::vector<parsing_error> errors;
      std::optional<parsing_error> failure = detail::failureOf(
          fileName, [&] { errors = ParallelRead(*this, fileName, o, true, bytes, threads).run(); });
      if (failure) errors.push_back(std::move(*failure));
      return errors;
    }
  }
  return readFromFileRecovering(fileName, o);
}

}  // namespace zelbib
