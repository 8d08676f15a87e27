// The bibliography file model and the entries stored in it.
#include "zelbibtex/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <unistd.h>
#include <antlr/RecognitionException.hpp>
#include <antlr/TokenStreamException.hpp>
#include <antlr/TokenStreamSelector.hpp>
#include <ext/stdio_filebuf.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

#include "bibcommandlexer.hpp"
#include "bibfilelexer.hpp"
#include "bibfileparser.hpp"
#include "zelbibtex/blockinput.h"
#include "zelbibtex/fastparser.h"
#include "zelbibtex/parsedbibfile.h"
#include "zelbibtex/readpass.h"

namespace zelbib {

namespace {

// Opens `fileName` for reading. A FIFO waits for its writer, as `cat` does, rather than read as
// empty; anything else opens without waiting (a device that would block on open is not meant
// to be read). What cannot be opened, and a folder, reads as empty.
std::unique_ptr<std::streambuf> openForReading(const std::string& fileName) {
  struct stat path;
  // The kind of file is asked before the open because O_NONBLOCK has to be chosen there: with it,
  // a FIFO opens for reading at once although no writer has come, and the first read would see the
  // end.
  const bool fifo = ::stat(fileName.c_str(), &path) == 0 && S_ISFIFO(path.st_mode);
  int fd;
  do fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | (fifo ? 0 : O_NONBLOCK));
  while (fd < 0 && errno == EINTR);
  struct stat st;
  // A folder opens read-only without an error and fails only when read, so it is sorted out here
  // and joins what could not be opened.
  if (fd >= 0 && (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))) {
    ::close(fd);
    fd = -1;
  }
  if (fd < 0) return std::make_unique<std::stringbuf>(std::string(), std::ios::in);
  // Blocking reads from here on: a FIFO's writer may be slower than we are.
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  // The buffer takes over `fd` and closes it when it is destroyed.
  return std::make_unique<__gnu_cxx::stdio_filebuf<char>>(fd, std::ios::in);
}

}  // namespace

FileEntry::FileEntry() : file_(nullptr) {}

// With a file, the field nodes come from its `fieldNodes_`; without one they lie on the heap and
// macros render as empty. The entry keeps a bare pointer to the file for `valueOf`, so the file
// must outlive it.
FileEntry::FileEntry(const Entry& e, const File* f)
    : Entry(e, f ? &f->fieldNodes_ : nullptr), file_(f) {}

FileEntry::FileEntry(Entry&& e, const File* f)
    : Entry(std::move(e), f ? &f->fieldNodes_ : nullptr), file_(f) {}

FileEntry::FileEntry(Entry&& e, const File* f, PoolKey)
    : Entry(std::move(e), InPlace()), file_(f) {}

FileEntry::~FileEntry() = default;

std::string FileEntry::valueOf(const std::string& name) const {
  return file_ ? file_->stringText(name, true) : std::string();
}

File::File() = default;

// Joins the contents as they stand: no separator goes between components, and macros are not
// expanded.
std::string File::preamble() const {
  std::string text;
  for (const ValueParts& component : preambleComponents_)
    for (const ValuePart& p : component) text += p.content();
  return text;
}

FileEntry* File::addEntry(const Entry& e) {
  // The dropped names belong to the latest entry: `dropField` finds repeated fields by them and
  // `detail::withLosses` reports them. A new entry has to start with none.
  droppedFields_.clear();
  entries_.emplace_back(e, this);
  return &entries_.back();
}

FileEntry* File::addEntry(Entry&& e) {
  droppedFields_.clear();
  entries_.emplace_back(std::move(e), this);
  return &entries_.back();
}

void File::clearEntries() {
  // The entries go while the storage their fields may lie in still exists. With every end then set
  // to 0, the next `releaseEntriesBefore` frees all donors left, whatever its `n`.
  entries_.clear();
  droppedFields_.clear();
  droppedUses_.clear();
  // The pieces' storage holds no entry now.
  std::fill(donorEnds_.begin(), donorEnds_.end(), 0);
  entriesReleased_ = 0;
}

bool File::releaseEntriesBefore(std::size_t n) {
  n = std::min(n, entries_.size());
  // Each entry is destroyed and an empty one is built in its slot, so the indices of the later
  // entries, which `sources_` and `donorEnds_` count by, do not shift. `entriesReleased_` lets a
  // repeated call go on where the last one ended.
  for (; entriesReleased_ < n; ++entriesReleased_) {
    entries_[entriesReleased_].~FileEntry();
    ::new (&entries_[entriesReleased_]) FileEntry();
  }
  bool released = false;
  // A donor may go once the entries before its end are released: with ends 100 and 250, `n` = 200
  // frees the first only. This has to follow the loop above, since destroying an entry may still
  // reach into its donor's storage.
  for (; donorsReleased_ < donors_.size() && donorEnds_[donorsReleased_] <= n; ++donorsReleased_) {
    donors_[donorsReleased_].reset();
    released = true;
  }
  return released;
}

void File::keepOnlyFields(const std::vector<std::string>& names) {
  // An empty `names` still sets a list, and then no field is kept; only without a list does
  // `keepsField` accept every name.
  auto kept = std::make_shared<std::vector<std::string>>();
  for (const std::string& n : names) kept->push_back(lowerCased(n));
  keptFields_ = std::move(kept);
}

bool File::keepsField(const std::string& name) const {
  if (!keptFields_) return true;
  for (const std::string& k : *keptFields_) {
    if (k.size() != name.size()) continue;
    bool same = true;
    // Folds `name` byte by byte while comparing, which spares a lower-cased copy for each test;
    // the names in the list were folded when it was set.
    for (std::size_t i = 0; same && i < k.size(); ++i) {
      const char c = name[i];
      same = (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == k[i];
    }
    if (same) return true;
  }
  return false;
}

bool File::dropField(const std::string& name, unsigned int line, const ValueParts& parts) {
  std::string key = lowerCased(name);
  // The list stays sorted, for this search and for the merge in `detail::withLosses`. False means
  // that the latest entry has already dropped a field of this name, whose macro uses are then not
  // recorded again.
  auto at = std::lower_bound(droppedFields_.begin(), droppedFields_.end(), key);
  if (at != droppedFields_.end() && *at == key) return false;
  droppedFields_.insert(at, std::move(key));
  // A macro defined now stays defined: only the others may count as undefined in the end.
  for (const ValuePart& p : parts)
    if (p.type() == String && !isDefined(p.content()))
      droppedUses_.push_back({p.content(), line, entries_.empty() ? 0 : entries_.size() - 1});
  return true;
}

std::size_t File::inheritCrossrefFields() {
  std::unordered_map<std::string, const FileEntry*> byKey;
  // `emplace` keeps the first of several entries whose keys differ at most in case, so that one
  // becomes the parent.
  for (const FileEntry& e : entries_) byKey.emplace(lowerCased(e.key()), &e);
  std::size_t added = 0;
  for (FileEntry& e : entries_) {
    const FieldHandle crossref = e.field("crossref");
    if (crossref.isMissing()) continue;
    auto parent = byKey.find(lowerCased(crossref.value()));
    if (parent == byKey.end() || parent->second == &e) continue;
    // Entries are completed in stored order: a parent stored before its child passes on what it
    // has inherited itself, one stored after it only its own fields. The parent's own `crossref`
    // is not copied, as the child has one.
    for (const auto& [name, field] : parent->second->fields()) {
      if (!e.field(name).isMissing()) continue;
      // The field gets the parent's spelling and line from `addField`; it exists by the time
      // `append` runs, so the -1 there has no effect.
      e.addField(field.name(), field.line())
          .append(field.valueParts().begin(), field.valueParts().end(), -1);
      ++added;
    }
  }
  return added;
}

File& File::addToPreamble(const ValuePart& p, bool newline) {
  if (newline || preambleComponents_.empty()) preambleComponents_.emplace_back();
  preambleComponents_.back().push_back(p);
  return *this;
}

void File::clearPreamble() { preambleComponents_.clear(); }

File& File::addToString(const std::string& s, const ValuePart& p) {
  const std::string name = lowerCased(s);
  // A string with a macro among its parts has its full text fixed now, from the definitions known
  // so far. If `a` is "x" and `b` is "y", appending `b` to `a` stores "xy", and a later change of
  // `b` does not alter it. Once a name has such a text, plain parts must extend it too.
  if (p.type() == String || nestedTexts_.count(name) > 0) {
    // Taken before `p` joins `strings_`, so that the old text does not already contain the new
    // part.
    std::string text = stringText(name, true) + expandedText(ValueParts{p});
    nestedTexts_[name] = std::move(text);
  }
  strings_[name].push_back(p);
  return *this;
}

void File::clearStrings() {
  strings_.clear();
  nestedTexts_.clear();
}

// The name must be lower-case, as `addToString` files it. A fixed text in `nestedTexts_` goes
// before the parts, which would give a macro's name instead of its text.
std::string File::stringText(const std::string& s, bool nothrow) const {
  Strings::const_iterator it = strings_.find(s);
  if (it == strings_.end()) {
    if (nothrow) return std::string();
    throw std::range_error(s);
  }
  if (!nestedTexts_.empty()) {
    auto nested = nestedTexts_.find(s);
    if (nested != nestedTexts_.end()) return nested->second;
  }
  std::string text;
  for (const ValuePart& p : it->second) text += p.content();
  return text;
}

// One level is enough, since `stringText` returns text already expanded; an undefined macro adds
// nothing.
std::string File::expandedText(const ValueParts& parts) const {
  std::string text;
  for (const ValuePart& p : parts)
    text += p.type() == String ? stringText(p.content(), true) : p.content();
  return text;
}

void File::warn(const std::string& line) const {
  if (warningSink_)
    warningSink_(line);
  else
    std::cout << line << std::endl;
}

void File::recordUndefinedUse(const std::string& s, unsigned int line) {
  if (undefinedUses_ != nullptr) undefinedUses_->emplace_back(s, line);
  Uses& u = usesInStrings_[s];
  // Only the first use sets the place; the latest source is the read now under way.
  if (u.uses++ == 0) {
    u.source = sources_.empty() ? 0 : sources_.size() - 1;
    u.line = line;
  }
}

// The sources are in order of their first entry index. With starts 0, 5 and 5, entry 4 belongs to
// source 0 and entry 5 to source 2, as the middle read added no entry. An index before the first
// start also gives 0, which `entrySource` checks for itself.
std::size_t File::sourceOf(std::size_t i) const {
  auto after =
      std::upper_bound(sources_.begin(), sources_.end(), i,
                       [](std::size_t index, const std::pair<std::size_t, std::string>& s) {
                         return index < s.first;
                       });
  return after == sources_.begin() ? 0 : static_cast<std::size_t>(after - sources_.begin()) - 1;
}

const std::string& File::entrySource(std::size_t i) const {
  static const std::string none;
  return sources_.empty() || i < sources_.front().first ? none : sources_[sourceOf(i)].second;
}

std::vector<File::UndefinedMacro> File::undefinedMacros(unsigned threads) const {
  // Uses inside string definitions are taken as recorded, without asking again whether the macro
  // is defined by now.
  std::map<std::string, Uses> all = usesInStrings_;
  // The first use is the earliest by read and line.
  auto count = [](std::map<std::string, Uses>& into, const std::string& name, const Uses& more) {
    // A new name starts with zero uses, so that the addition at the end serves new and known names
    // alike.
    auto [it, added] = into.try_emplace(name, Uses{more.source, more.line, 0});
    Uses& u = it->second;
    if (!added && std::make_pair(more.source, more.line) < std::make_pair(u.source, u.line)) {
      u.source = more.source;
      u.line = more.line;
    }
    u.uses += more.uses;
  };
  // The entries in blocks side by side: first uses and counts come out the same in any order.
  const std::size_t blocks = std::min<std::size_t>(entries_.size() / 4096 + 1, 256);
  // Each block counts into its own map, so the scans share nothing they write and need no lock.
  std::vector<std::map<std::string, Uses>> found(blocks);
  auto scan = [&](std::size_t b) {
    // The bounds leave no gap and no overlap: 10000 entries make 3 blocks, which start at 0, 3333
    // and 6666.
    const std::size_t end = (b + 1) * entries_.size() / blocks;
    for (std::size_t i = b * entries_.size() / blocks; i < end; ++i) {
      for (const auto& [fieldName, field] : entries_[i].fields()) {
        for (const ValuePart& p : field.valueParts()) {
          if (p.type() != String || isDefined(p.content())) continue;
          count(found[b], p.content(),
                Uses{sourceOf(i), field.line() < 0 ? 0u : static_cast<unsigned int>(field.line()),
                     1});
        }
      }
    }
  };
  if (threads == 1 || blocks == 1) {
    for (std::size_t b = 0; b < blocks; ++b) scan(b);
  } else {
    tbb::task_arena arena(threads == 0 ? tbb::task_arena::automatic : static_cast<int>(threads));
    arena.execute([&] { tbb::parallel_for(std::size_t(0), blocks, scan); });
  }
  for (const auto& block : found)
    for (const auto& [name, u] : block) count(all, name, u);
  // Dropped fields are no longer in the entries, so their uses are added here, unless the macro
  // has been defined since.
  for (const DroppedUse& d : droppedUses_)
    if (!isDefined(d.name)) count(all, d.name, Uses{sourceOf(d.entry), d.line, 1});
  std::vector<std::pair<std::pair<std::size_t, unsigned int>, UndefinedMacro>> ordered;
  for (const auto& [name, u] : all) {
    const std::string& fileName = u.source < sources_.size() ? sources_[u.source].second : "";
    ordered.push_back({{u.source, u.line}, UndefinedMacro{name, fileName, u.line, u.uses}});
  }
  // Uses at the same place stay in name order, because `all` is walked by name and the sort is
  // stable.
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<UndefinedMacro> out;
  for (auto& o : ordered) out.push_back(std::move(o.second));
  return out;
}

namespace {

// Fills a `Failure` when a read leaves by an exception.
class FailurePlace {
 public:
  FailurePlace(const ParsedBibFile& context, const BlockInputBuffer& input,
               const antlr::CharScanner& lexer, detail::Failure* failure)
      : context_(context),
        input_(input),
        lexer_(lexer),
        failure_(failure),
        exceptions_(std::uncaught_exceptions()) {}
  ~FailurePlace() {
    // Compares with the count taken at construction, so that an exception already in flight when
    // the read began is not taken for its failure.
    if (failure_ == nullptr || std::uncaught_exceptions() <= exceptions_) return;
    // Inside a command, the restart point is the command's start, so that the whole of it can be
    // scanned again for the fields written.
    failure_->restartFrom = context_.inCommand() ? context_.commandStart() : input_.offset();
    failure_->inEntry = context_.inCommand() && context_.entryStarted();
    failure_->line = lexer_.getLine();
  }
  FailurePlace(const FailurePlace&) = delete;
  FailurePlace& operator=(const FailurePlace&) = delete;

 private:
  const ParsedBibFile& context_;
  const BlockInputBuffer& input_;
  const antlr::CharScanner& lexer_;
  detail::Failure* failure_;
  int exceptions_;
};

}  // namespace

void detail::readPass(ParsedBibFile& context, antlr::TokenStreamSelector& selector,
                      const std::string& fileName, BlockInputBuffer& input, int line, int column,
                      Failure* failure) {
  // Recovery seeks back to the start of the failed command, so the input has to keep that text.
  if (failure != nullptr) context.keepCommandsIn(&input);
  bibfilelexer fileLexer(input);
  fileLexer.setFilename(fileName);
  fileLexer.setLine(line);
  fileLexer.setColumn(column);
  // Sharing the input state makes both lexers read from one position and count one line and column
  // as the selector switches between them.
  bibcommandlexer commandLexer(fileLexer.getInputState());
  // Declared after the lexers, so that it is destroyed before them and can still ask for the line
  // during unwinding.
  FailurePlace place(context, input, fileLexer, failure);
  selector.addInputStream(&fileLexer, "file");
  selector.addInputStream(&commandLexer, "cmnd");
  selector.select("file");
  TokenWindow tokens(selector);
  bibfileparser parser(tokens);
  parser.setFilename(fileName);
  fileLexer.setParsedBibFile(&context);
  commandLexer.setParsedBibFile(&context);
  parser.setParsedBibFile(&context);
  parser.parse();
}

namespace {

// One read of `input` into `file`, from where the input stands, which is at `line` and column 1,
// to the end. On a failure `failure` (when given) tells where it stood.
void readPass(File& file, const std::string& fileName, int o, BlockInputBuffer& input, int line,
              detail::Failure* failure) {
  antlr::TokenStreamSelector selector;
  // Only the two lowest bits of `o` choose the compliance: 5 counts as 1.
  ParsedBibFile context(&file, &selector, static_cast<Compliance>(o & 3));
  detail::readPass(context, selector, fileName, input, line, 1, failure);
}

}  // namespace

bool detail::toNextCommandLine(BlockInputBuffer& input, uint64_t failedAt, FieldCounter* counter) {
  input.release();
  input.seek(failedAt);
  // The first character is passed over unseen by the loop, otherwise the '@' of the failed command
  // would be found again and recovery would not advance. If it is a line feed, the next line
  // already counts as started.
  bool lineStart = input.peek(1) == '\n';
  if (counter != nullptr && input.peek(1) != EOF)
    counter->feed(static_cast<unsigned char>(input.peek(1)));
  input.advance();
  for (;;) {
    size_t length;
    const unsigned char* p = input.run(length);
    if (length == 0) return false;
    for (size_t i = 0; i < length; ++i) {
      const unsigned char c = p[i];
      // Only blanks and tabs may precede the '@' on its line: "  @book" is found, "a@b" is not.
      // The input is left standing at the '@', which is not fed to the counter.
      if (c == '@' && lineStart) {
        input.skip(i);
        return true;
      }
      if (counter != nullptr) counter->feed(c);
      if (c == '\n')
        lineStart = true;
      else if (c != ' ' && c != '\t')
        lineStart = false;
    }
    input.skip(length);
  }
}

parsing_error detail::withLosses(const parsing_error& e, const FileEntry& entry,
                                 const std::vector<std::string>& dropped, std::size_t written,
                                 int line) {
  // The fields dropped were read too: they count as kept, in key order among the others.
  std::vector<std::string> names;
  for (const auto& field : entry.fields()) names.push_back(field.first);
  const std::size_t stored = names.size();
  names.insert(names.end(), dropped.begin(), dropped.end());
  std::inplace_merge(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(stored),
                     names.end());
  std::string kept;
  for (const std::string& name : names) kept += (kept.empty() ? "" : ", ") + name;
  // The count written can be below the number of names, and the unsigned difference would wrap.
  // With 5 written, `author` and `title` stored and `note` dropped, the message says "kept author,
  // note, title, lost 2 fields".
  const std::size_t lost = written > names.size() ? written - names.size() : 0;
  const std::string message = std::string(e.what()) + "; entry " + entry.key() + " kept " +
                              (kept.empty() ? std::string("no field") : kept) + ", lost " +
                              std::to_string(lost) + (lost == 1 ? " field" : " fields") +
                              " after line " + std::to_string(line);
  if (e.isInline()) return parsing_error(message);
  return parsing_error(e.fileName(), message, e.line(), e.column());
}

void File::readFromFile(const std::string& fileName, int o) {
  // Recorded before reading, so that the entries about to be added fall under this source.
  sources_.emplace_back(entries_.size(), fileName);
  std::optional<parsing_error> failure = detail::failureOf(fileName, [&] {
    std::unique_ptr<std::streambuf> buffer = openForReading(fileName);
    std::istream in(buffer.get());
    BlockInputBuffer input(in);
    readPass(*this, fileName, o, input, 1, nullptr);
  });
  if (failure) throw *failure;
}

std::vector<parsing_error> File::readFromFileRecovering(const std::string& fileName, int o) {
  sources_.emplace_back(entries_.size(), fileName);
  std::vector<parsing_error> errors;
  std::optional<parsing_error> failure = detail::failureOf(fileName, [&] {
    std::unique_ptr<std::streambuf> buffer = openForReading(fileName);
    std::istream in(buffer.get());
    BlockInputBuffer input(in);
    // Has to be on before the first read, since `lineFeedsBefore` gives the line for each restart
    // below.
    input.countLineFeeds();
    int line = 1;
    for (;;) {
      detail::Failure failure;
      std::optional<parsing_error> e =
          detail::failureOf(fileName, [&] { readPass(*this, fileName, o, input, line, &failure); });
      if (!e) return;
      detail::FieldCounter counter;
      // Must run before the error is stored: it feeds the counter the failed entry's text and
      // moves the input to the next command.
      const bool more = detail::toNextCommandLine(input, failure.restartFrom,
                                                  failure.inEntry ? &counter : nullptr);
      if (failure.inEntry) {
        // Every error line inside an entry says what the entry kept and lost.
        errors.push_back(
            detail::withLosses(*e, entries_.back(), droppedFields_, counter.fields(),
                               e->isInline() ? failure.line : static_cast<int>(e->line())));
      } else {
        errors.push_back(std::move(*e));
      }
      if (!more) return;
      line = static_cast<int>(1 + input.lineFeedsBefore(input.offset()));
    }
  });
  // Failures outside a single pass, such as one while opening or skipping ahead, end the reading
  // but keep the errors gathered so far.
  if (failure) errors.push_back(std::move(*failure));
  return errors;
}

}  // namespace zelbib
