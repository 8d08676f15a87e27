// The BibTeX import module of the host: metadata, parameters and the import into a graph.
#include "importbibtex.h"

#include <malloc.h>
#include <unistd.h>

#include <tbb/blocked_range.h>
#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_invoke.h>
#include <tbb/parallel_pipeline.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "authoridentity.h"
#include "authorthesaurus.h"
#include "bibnet/namematch.h"
#include "bibnet/vocabulary.h"
#include "forceutf8.h"
#include "kevranote.h"
#include "machine/cores.h"
#include "norvane/graph/flatindex.h"
#include "norvane/graph/graph.h"
#include "norvane/graph/lookup.h"
#include "norvane/graph/valuetext.h"
#include "norvane/plugin/dataset.h"
#include "norvane/plugin/error.h"
#include "norvane/plugin/pluginlister.h"
#include "norvane/plugin/progress.h"
#include "norvane/plugin/stringcollection.h"
#include "publicationyear.h"
#include "textnumber.h"
#include "zelbibtex/author.h"
#include "zelbibtex/base.h"
#include "zelbibtex/file.h"
#include "zelbibtex/readabletext.h"

namespace {

using bibnet::kFileParameter;
using bibnet::kNodesParameter;
// Turns a BibTeX file into a graph of authors, of publications, or of both. The module reads its
// parameters, refuses unusable input before it changes the graph, parses the file and hands the
// entries to one Importer. That works in two passes: a walk over the entries stores publication
// nodes and fields and collects author references, then the author nodes and edges are made from
// those references, because matching by full first names needs every spelling first. Property
// handles are shared by both passes and stay null when the chosen mode does not use them. Errors
// in single entries are reported but do not stop the import.
const std::string kNodesChoices = std::string(bibnet::kAuthorsChoice) + ";" +
                                  bibnet::kAuthorsAndPublicationsChoice + ";" +
                                  bibnet::kPublicationsChoice;
// The order counts: importGraph takes position 1 as full first names.
const char kIdentityChoices[] = "Initials and last name;Full first names";
const char kAuthorPicture[] = ":/bibtex/author.png";
const char kLayoutAlgorithm[] = "FM^3 (OGDF)";

// What "Nodes to import" asks for, in the order of its choices.
enum class Mode { Authors, AuthorsAndPublications, Publications };

// A set of modes, as bits.
using Modes = unsigned;
// Authors gives 1, AuthorsAndPublications 2 and Publications 4, so kWithAuthors is 3 and
// kWithPublications is 6. A new mode must be added to these sets as well.
constexpr Modes bit(Mode m) { return 1u << static_cast<unsigned>(m); }
constexpr Modes kAllModes =
    bit(Mode::Authors) | bit(Mode::AuthorsAndPublications) | bit(Mode::Publications);
constexpr Modes kWithAuthors = bit(Mode::Authors) | bit(Mode::AuthorsAndPublications);
constexpr Modes kWithPublications = bit(Mode::AuthorsAndPublications) | bit(Mode::Publications);

// Co-author edges grow with the square of an entry's authors; a list longer than this is a
// broken or hostile file, not a paper.
constexpr std::size_t kMaxCoAuthors = 1000;

// Both arguments go into the page as they are, so callers may use tags and must escape literal
// angle brackets themselves.
std::string paramHelp(const std::string& rows, const std::string& sentence) {
  return "<!DOCTYPE html><html><head><style type=\"text/css\">.body { font-family: \"Segoe UI\", "
         "Candara, \"Bitstream Vera Sans\", \"DejaVu Sans\", \"Bitstream Vera Sans\", "
         "\"Trebuchet MS\", Verdana, \"Verdana Ref\", sans-serif; }    .paramtable { width: "
         "100%; border: 0px; border-bottom: 1px solid #C9C9C9; padding: 5px; }    .help { "
         "font-style: italic; font-size: 90%; }</style></head><body><table border=\"0\" "
         "class=\"paramtable\">" +
         rows + "</table><p class=\"help\">" + sentence + "</p></body></html>";
}

std::string paramRow(const std::string& key, const std::string& value) {
  return "<tr><td><b>" + key + "</b></td><td>" + value + "</td></tr>";
}

// The month macros that BibTeX styles define, so that "month = jan" keeps its month.
void defineMonthMacros(zelbib::File& file) {
  static const char* const kMonths[][2] = {
      {"jan", "January"},   {"feb", "February"}, {"mar", "March"},    {"apr", "April"},
      {"may", "May"},       {"jun", "June"},     {"jul", "July"},     {"aug", "August"},
      {"sep", "September"}, {"oct", "October"},  {"nov", "November"}, {"dec", "December"},
  };
  for (const auto& month : kMonths) {
    const zelbib::ValuePart parts[] = {zelbib::ValuePart(zelbib::Quoted, month[1])};
    // BibTeX's macro names know no case; the file's lookups do, so the usual spellings are all
    // defined (jan, Jan, JAN).
    std::string name = month[0];
    file.defineString(name, std::begin(parts), std::end(parts));
    // The table's names start with a lower-case ASCII letter, which this arithmetic relies on:
    // "jan" becomes "Jan".
    name[0] = static_cast<char>(name[0] - 'a' + 'A');
    file.defineString(name, std::begin(parts), std::end(parts));
    // The first letter is a capital by now and lies below 'a', so it is kept while the rest is
    // raised: "Jan" becomes "JAN".
    for (char& c : name) c = static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c);
    file.defineString(name, std::begin(parts), std::end(parts));
  }
}

// One warning per macro used undefined: "FILE:LINE: undefined macro 'name' (N uses)".
void reportUndefinedMacros(const zelbib::File& file, unsigned threads) {
  for (const zelbib::File::UndefinedMacro& m : file.undefinedMacros(threads)) {
    nrv::warning() << m.fileName << ":" << m.line << ": undefined macro '" << m.name << "' ("
                   << m.uses << (m.uses == 1 ? " use)" : " uses)") << std::endl;
  }
}

// "and others" is BibTeX's "et al.", not a person.
bool isOthers(const zelbib::Author& a) {
  // Every other part must be empty, so a person whose last name is "others" but who has a first
  // name is kept. The words compared are the raw ones of the parser.
  return a.first().empty() && a.von().empty() && a.jr().empty() && a.last().size() == 1 &&
         a.last().front() == "others";
}

// "et al." written out (von "et", last "al.") is no person either.
bool isEtAl(const zelbib::Author& a) {
  return a.first().empty() && a.jr().empty() && a.von().size() == 1 && a.von().front() == "et" &&
         a.last().size() == 1 && a.last().front() == "al.";
}

// The line that reports `e`: its place first, when it is not already in the message.
std::string located(const zelbib::parsing_error& e) {
  if (e.isInline()) return e.what();
  return e.fileName() + ":" + std::to_string(e.line()) + ":" + std::to_string(e.column()) + ": " +
         e.what();
}

// Tested without opening: opening a FIFO waits for a writer, and a probe that opened and closed
// it would cut off the writer the reader is about to meet.
bool canOpenForReading(const std::string& path) {
  std::error_code ec;
  // A directory can pass the access test below, so it is ruled out first. The error code overload
  // keeps a failing query from throwing.
  if (std::filesystem::is_directory(path, ec)) return false;
  return ::access(path.c_str(), R_OK) == 0;
}

// The "fields" parameter, lower-cased as entries file their fields; empty: every field.
std::vector<std::string> chosenFields(const nrv::DataSet* dataSet) {
  std::vector<std::string> fields;
  if (dataSet != nullptr) dataSet->get(bibnet::kFieldsParameter, fields);
  for (std::string& f : fields)
    for (char& c : f) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return fields;
}

// Frees the entries of a file the walk is done with on a thread of its own, and gives the memory
// of each piece of the file that goes back to the system: neither the freeing nor the trim (a
// walk over every malloc arena) need hold up the walk's serial stage, and the entries freed are
// all before those the walk still reads.
class Releaser {
 public:
  explicit Releaser(zelbib::File& file) : file_(file) {}
  Releaser(const Releaser&) = delete;
  Releaser& operator=(const Releaser&) = delete;
  // Once the release under way is done: what else was asked for goes with the file, which the
  // walk's end frees (and trims once) right after.
  ~Releaser() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    asked_cv_.notify_one();
    if (thread_.joinable()) thread_.join();
  }
  void releaseBefore(std::size_t end) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      asked_ = std::max(asked_, end);
    }
    if (!thread_.joinable() && !threadless_) {
      try {
        thread_ = std::thread([this] { run(); });
      } catch (const std::system_error&) {
        threadless_ = true;
      }
    }
    if (threadless_)
      release(end);
    else
      asked_cv_.notify_one();
  }

 private:
  void release(std::size_t end) {
    // The memory of a piece lies in the malloc arena of the thread that read it, which the
    // graph's growth on other threads would not reuse.
    if (file_.releaseEntriesBefore(end)) malloc_trim(0);
  }
  void run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      asked_cv_.wait(lock, [this] { return asked_ > done_ || stop_; });
      if (stop_) return;
      const std::size_t end = asked_;
      lock.unlock();
      release(end);
      lock.lock();
      done_ = end;
    }
  }

  zelbib::File& file_;
  std::mutex mutex_;
  std::condition_variable asked_cv_;
  std::size_t asked_ = 0, done_ = 0;
  bool stop_ = false;
  bool threadless_ = false;
  std::thread thread_;
};

// A thread joined at the latest when this goes.
struct Joined {
  std::thread thread;
  Joined() = default;
  Joined(const Joined&) = delete;
  Joined& operator=(const Joined&) = delete;
  ~Joined() { join(); }
  void join() {
    if (thread.joinable()) thread.join();
  }
};

// One run of importGraph: the property handles and the maps shared by all entries.
class Importer {
 public:
  Importer(nrv::Graph& graph, Mode mode, bool fullNames,
           const importbibtex::AuthorThesaurus& thesaurus, nrv::PluginProgress* progress)
      : graph_(graph),
        mode_(mode),
        fullNames_(fullNames),
        thesaurus_(thesaurus),
        progress_(progress) {}

  // A name of the graph that already holds a property of another kind, or "" when none does.
  std::string clashingProperty() const;
  void fetchProperties();
  // Only the fields named in `fields` become properties of publications; empty: every field.
  void keepOnlyFields(std::vector<std::string> fields) { fields_ = std::move(fields); }
  // True when `name` is one of the import's own properties, in any mode.
  static bool isOwnProperty(const std::string& name);
  // Walks the entries of `file` on `threads` threads (at least 1); an entry whose author list
  // fails loses its authors only. Frees `file` as soon as nothing reads it any more.
  void importEntries(std::unique_ptr<zelbib::File>& file, unsigned threads);
  // True when the progress object asked to cancel while the entries were walked.
  bool cancelled() const { return cancelled_; }
  // One line per author list that failed, in walk order.
  const std::vector<std::string>& walkErrors() const { return walkErrors_; }
  std::size_t duplicates() const { return duplicates_; }
  void dropUnusedKevraProperties();
  bool layOut(nrv::PluginProgress* progress);

 private:
  // One of the import's own properties: its name, the modes that use it, whether the graph's
  // property of that name (if any) has its kind, and how the member that holds it is set.
  struct OwnProperty {
    const char* name;
    Modes modes;
    // Plain function pointers let properties of different types share one table.
    bool (*fits)(const nrv::Graph& graph, const char* name);
    void (*fetch)(Importer& importer, const char* name);
  };
  template <class P, P* Importer::*member>
  static OwnProperty own(const char* name, Modes modes);
  static const std::vector<OwnProperty>& ownProperties();

  bool uses(Modes modes) const { return (modes & bit(mode_)) != 0; }
  bool withPublications() const { return uses(kWithPublications); }
  bool withAuthors() const { return uses(kWithAuthors); }
  bool keepsField(const std::string& name) const {
    return fields_.empty() || std::find(fields_.begin(), fields_.end(), name) != fields_.end();
  }

  // Authors are matched once every spelling is known, so their nodes are made after the walk,
  // entry by entry in walk order.
  struct Spelling {
    std::vector<std::string> first, family;  // readable; family is von and last
    std::string display;
    std::string key[2];  // the initials key, of an ordinary author and of a laboratory member
    std::uint64_t keyHash[2] = {0, 0};
    std::string lookup;  // what spellingIndex_ tells spellings apart by
    std::uint64_t lookupHash = 0;
    std::size_t letters = 0;  // of the display name, under full names
  };
  // What an entry gives the graph, worked out on any thread before the graph is touched.
  struct PreparedField {
    const std::string* name;  // the entry's own field name
    std::uint64_t nameHash;
    bool number;
    bool parsed;  // a number whose text reads as an int, in `parsedNumber`
    int parsedNumber;
    std::string value;
  };
  struct PreparedAuthor {
    std::string written;  // the display name as written
    std::uint64_t writtenHash = 0;
    importbibtex::FullNameIdentity::Names fullNames;  // of the spelling, under full names
    bool member = false;
    bool removed = false;      // by the thesaurus
    bool replaced = false;     // by the thesaurus
    Spelling spelling;         // after the thesaurus
    std::uint32_t number = 0;  // of the spelling, once filed
    bool newSpelling = false;  // the first of its spelling in the walk
  };
  struct PreparedEntry {
    std::string key, label;  // copies of the key, for the publication node to take
    int year = 0;            // found by the first filling stage, for the authorships' stage
    std::vector<PreparedField> fields;
    bool hasAuthors = false;
    std::string authorError;  // "LINE: message" when the author list failed
    importbibtex::KevraNote note{""};
    std::vector<std::string> displayNames;
    std::vector<PreparedAuthor> authors;
  };
  struct Chunk {
    std::size_t begin = 0;  // in the walk
    std::vector<PreparedEntry> entries;
  };
  // What one preparing thread keeps from entry to entry, so that its words' strings are reused.
  struct Preparer {
    importbibtex::ReadableWords words;
    std::vector<std::string> first, von, last, jr;
  };
  // Entries prepared together; the progress is reported after each chunk.
  static constexpr std::size_t kLargestChunk = 64;
  // Entries are prepared on every thread of the walk and go into the graph in ordered stages
  // that run side by side; beyond 8 threads the walk of 2.9 million entries took no less
  // (3.1 s on 8, 3.2 s on 12).
  static constexpr unsigned kWalkThreads = 8;

  void walk(const std::vector<std::size_t>& taken, unsigned threads);
  // The walk is done with the entries before `end`: frees them when the file may go so.
  void walked(std::size_t end);
  void prepare(const zelbib::FileEntry& entry, Preparer& preparer, PreparedEntry& out) const;
  void prepareAuthors(const zelbib::FileEntry& entry, Preparer& preparer, PreparedEntry& out) const;
  void prepareSpelling(const std::vector<std::string>& first, const std::vector<std::string>& von,
                       const std::vector<std::string>& last, const std::string& display,
                       Spelling& out) const;
  // Brings what the spellings of `entries` will be looked up by towards the cache.
  void prefetch(const std::vector<PreparedEntry>& entries) const;
  // Entry `index` of the file, the walk's `walked`-th, goes into the graph in these stages, each
  // called in walk order but side by side with the others on other entries: so each touches
  // only data of its own (the graph's property map is only for fillFields).
  // The publication's own properties, and the walk's errors.
  void fillPublication(std::size_t index, std::size_t walked, PreparedEntry& prepared);
  void fillFields(std::size_t walked, PreparedEntry& prepared);
  // The spellings of the authors, numbered.
  void fileSpellings(PreparedEntry& prepared);
  // The names of new spellings, under full names, for their identity.
  void fileFullNames(PreparedEntry& prepared);
  // The written names, and what linkAuthors needs of the entry.
  void fileAuthorships(std::size_t index, std::size_t walked, PreparedEntry& prepared);
  void storeField(PreparedField& field, nrv::node publi);
  void deleteSpareNodes(std::size_t taken);
  // Kept for every authorship until the authors are linked, so as small as the counts allow.
  static constexpr std::uint32_t kRemoved = UINT32_MAX;
  struct AuthorRef {
    std::uint32_t written;   // the display name as written
    std::uint32_t spelling;  // after the thesaurus; kRemoved: removed by it
    bool member;
  };
  struct PendingEntry {
    nrv::node publi;
    int year;
    std::size_t index;      // in the file, which outlives the pending entries
    std::uint32_t authors;  // its authorships, the next ones of refs_
    // Only when it has teams to give its members: most entries have none.
    std::unique_ptr<importbibtex::KevraNote> note;
  };
  struct AuthorNode {
    nrv::node n;
    std::string key;
    std::size_t label;                                        // a spelling
    std::vector<std::pair<std::size_t, unsigned>> writtenAs;  // written spelling, authorships
  };
  // The number of the spelling, and whether it is new.
  std::pair<std::size_t, bool> spellingOf(Spelling&& s);
  std::size_t writtenOf(const std::string& display, std::uint64_t hash);
  void linkAuthors();
  // The co-author edges of each entry, in walk order, from the author of each authorship.
  void linkCoAuthors(const std::vector<std::uint32_t>& authorOfRef);
  // Below this many authorships per thread, gathering the authors' spellings is not shared.
  static constexpr std::size_t kAuthorshipsPerShare = 1u << 16;
  // Below this many authors, their properties are not set on several threads.
  static constexpr std::size_t kLabelsPerTask = 1u << 14;
  // The number of the author of `key` (of hash `hash`), a new one (without a node yet) when
  // none has it; a new laboratory member takes its team from `note`, into `teams`.
  std::size_t authorNode(const std::string& key, std::uint64_t hash, bool member,
                         importbibtex::KevraNote* note,
                         std::vector<std::pair<std::uint32_t, std::string>>& teams);
  void labelAuthors();
  // Frees what the authors were worked out from, millions of small blocks, on several threads.
  void freeAuthorWork();

  nrv::Graph& graph_;
  Mode mode_;
  bool fullNames_;
  const importbibtex::AuthorThesaurus& thesaurus_;
  nrv::PluginProgress* progress_;
  std::vector<std::string> fields_;  // lower-cased, as the entries file them
  // Set by the last stage of the walk's pipeline, read by its first.
  std::atomic<bool> cancelled_{false};
  const zelbib::File* file_ = nullptr;
  Releaser* releaser_ = nullptr;  // when the walk may free the entries it is done with
  unsigned threads_ = 1;
  std::vector<std::string> walkErrors_;
  std::size_t duplicates_ = 0;
  // Points to a local of importEntries and is valid only while that runs.
  const importbibtex::PublicationYears* years_ = nullptr;

  nrv::StringProperty* key_ = nullptr;
  nrv::StringProperty* type_ = nullptr;
  nrv::IntegerProperty* year_ = nullptr;
  nrv::BooleanProperty* fromKevra_ = nullptr;
  nrv::IntegerVectorProperty* kevraAuthors_ = nullptr;
  nrv::StringVectorProperty* kevraTeams_ = nullptr;
  nrv::StringProperty* kevraTeam_ = nullptr;
  nrv::StringVectorProperty* authors_ = nullptr;
  nrv::StringProperty* name_ = nullptr;
  nrv::StringProperty* viewLabel_ = nullptr;
  nrv::IntegerProperty* viewLabelPosition_ = nullptr;
  nrv::ColorProperty* viewColor_ = nullptr;
  nrv::StringProperty* viewTexture_ = nullptr;
  nrv::StringProperty* identityKey_ = nullptr;
  nrv::StringProperty* familyName_ = nullptr;
  nrv::StringVectorProperty* spellingsProperty_ = nullptr;
  nrv::IntegerProperty* viewShape_ = nullptr;
  nrv::LayoutProperty* viewLayout_ = nullptr;

  std::vector<nrv::node> publis_;
  std::vector<Spelling> spellingTable_;
  // By spelling: its number in fullIdentity_, under full names.
  std::vector<std::uint32_t> fullOfSpelling_;
  nrv::FlatIndex spellingIndex_;
  std::vector<std::string> written_;
  nrv::FlatIndex writtenIndex_;
  // By spelling: its display name among the written ones, once met as written (kRemoved before).
  std::vector<std::uint32_t> writtenOfSpelling_;
  std::vector<PendingEntry> pending_;
  // The authorships of all pending entries, in walk order: one allocation per entry would cost
  // more than the few refs it holds.
  std::deque<AuthorRef> refs_;
  importbibtex::FullNameIdentity fullIdentity_;
  std::vector<AuthorNode> authorNodes_;
  nrv::FlatIndex authorsMap_;  // by key, into authorNodes_
  Preparer preparer_;
  // Field properties by name, so that each name is looked up in the graph once per kind.
  struct FieldProperties {
    std::string name;
    bool textFetched = false, numberFetched = false;
    nrv::StringProperty* text = nullptr;
    nrv::IntegerProperty* number = nullptr;
  };
  std::vector<FieldProperties> fieldProperties_;
  nrv::FlatIndex fieldIndex_;
};

// The member to set is a template argument, so the two lambdas capture nothing and can convert to
// the function pointers of OwnProperty.
template <class P, P* Importer::*member>
Importer::OwnProperty Importer::own(const char* name, Modes modes) {
  return {name, modes,
          [](const nrv::Graph& graph, const char* n) {
            const nrv::PropertyInterface* p = graph.getProperty(n);
            // A name that is not taken fits as well. The cast fails for a property of another
            // kind, which is what clashingProperty reports.
            return p == nullptr || dynamic_cast<const P*>(p) != nullptr;
          },
          [](Importer& importer, const char* n) {
            importer.*member = importer.graph_.getProperty<P>(n);
          }};
}

const std::vector<Importer::OwnProperty>& Importer::ownProperties() {
  using nrv::BooleanProperty, nrv::ColorProperty, nrv::IntegerProperty, nrv::LayoutProperty,
      nrv::StringProperty, nrv::StringVectorProperty, nrv::IntegerVectorProperty;
  // The one list of the import's properties. The mode set of a row decides whether its handle is
  // checked and fetched, so widening the use of a handle to another mode means widening the set
  // here too. The first misfit in this order is the one reported.
  static const std::vector<OwnProperty> table = {
      own<StringProperty, &Importer::key_>(bibnet::kKey, kAllModes),
      own<StringProperty, &Importer::type_>(bibnet::kType, kAllModes),
      own<IntegerProperty, &Importer::year_>(bibnet::kYear, kAllModes),
      own<BooleanProperty, &Importer::fromKevra_>(bibnet::kFromLab, kWithAuthors),
      own<IntegerVectorProperty, &Importer::kevraAuthors_>(bibnet::kLabAuthors, kWithPublications),
      own<StringVectorProperty, &Importer::kevraTeams_>(bibnet::kLabTeams, kWithPublications),
      own<StringProperty, &Importer::kevraTeam_>(bibnet::kLabTeam, kWithAuthors),
      own<StringVectorProperty, &Importer::authors_>(bibnet::kAuthors, kWithPublications),
      own<StringProperty, &Importer::name_>(bibnet::kName, kWithAuthors),
      own<StringProperty, &Importer::viewLabel_>("viewLabel", kAllModes),
      own<IntegerProperty, &Importer::viewLabelPosition_>("viewLabelPosition", kAllModes),
      own<ColorProperty, &Importer::viewColor_>("viewColor", kAllModes),
      own<StringProperty, &Importer::viewTexture_>("viewTexture", kAllModes),
      own<StringProperty, &Importer::identityKey_>(bibnet::kIdentityKey, kWithAuthors),
      own<StringProperty, &Importer::familyName_>(bibnet::kFamilyName, kWithAuthors),
      own<StringVectorProperty, &Importer::spellingsProperty_>(bibnet::kSpellings, kWithAuthors),
      own<IntegerProperty, &Importer::viewShape_>("viewShape", kAllModes),
      own<LayoutProperty, &Importer::viewLayout_>("viewLayout", kWithAuthors),
  };
  return table;
}

std::string Importer::clashingProperty() const {
  for (const OwnProperty& p : ownProperties()) {
    // Names that only other modes use are passed over, so they cannot block this run.
    if (uses(p.modes) && !p.fits(graph_, p.name)) return p.name;
  }
  return "";
}

// Call this after clashingProperty has returned "" and before importEntries, whose steps use the
// handles without testing them for null.
void Importer::fetchProperties() {
  for (const OwnProperty& p : ownProperties()) {
    if (uses(p.modes)) p.fetch(*this, p.name);
  }
  // This handle belongs to every mode, so it is set whatever the mode.
  viewShape_->setAllNodeValue(nrv::Circle);
}

bool Importer::isOwnProperty(const std::string& name) {
  // The modes are left out of the test on purpose of a stable result: a field is stored under the
  // same name whichever nodes are imported.
  for (const OwnProperty& p : ownProperties()) {
    if (name == p.name) return true;
  }
  return false;
}

// The property a field is stored under: a field named like one of the import's own properties
// goes beside it, so that "key" keeps the citation key and "type" the entry type.
std::string fieldProperty(const std::string& field) {
  return Importer::isOwnProperty(field) ? field + bibnet::kFieldSuffix : field;
}

void Importer::importEntries(std::unique_ptr<zelbib::File>& file, unsigned threads) {
  const zelbib::File::Entries& entries = file->entries();
  file_ = file.get();
  threads_ = std::max(1u, threads);
  if (withPublications()) {
    publis_.reserve(entries.size());
    graph_.addNodes(static_cast<unsigned>(entries.size()), publis_);
  }
  // A repeated key skips the entry and leaves its node to the next one.
  std::vector<std::size_t> taken;
  taken.reserve(entries.size());
  bool crossrefs = false;
  {
    std::vector<std::uint64_t> hashes(entries.size());
    std::atomic<bool> anyCrossref{false};
    tbb::task_arena arena(static_cast<int>(threads_));
    arena.execute([&] {
      tbb::parallel_for(tbb::blocked_range<std::size_t>(0, entries.size()),
                        [&](const tbb::blocked_range<std::size_t>& r) {
                          bool crossref = false;
                          for (std::size_t i = r.begin(); i < r.end(); ++i) {
                            hashes[i] = nrv::textHash(entries[i].key());
                            crossref = crossref || entries[i].hasField("crossref");
                          }
                          if (crossref) anyCrossref = true;
                        });
    });
    crossrefs = anyCrossref;
    // The probes' slots are fetched this many keys ahead, so that their misses overlap.
    constexpr std::size_t kAhead = 16;
    // The k-th key met is that of entry taken[k].
    nrv::FlatIndex keys;
    keys.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (i + kAhead < entries.size()) keys.prefetch(hashes[i + kAhead]);
      const std::string& key = entries[i].key();
      if (keys.findOrAdd(hashes[i], [&](std::uint32_t k) { return entries[taken[k]].key() == key; })
              .second)
        taken.push_back(i);
      else
        ++duplicates_;
    }
  }
  // Grown by doubling, the pending entries would be copied and held twice at the largest.
  if (withAuthors()) pending_.reserve(taken.size());
  {
    const importbibtex::PublicationYears years(entries);
    years_ = &years;
    // An entry walked is read again only for a year a later crossref asks of it, or for the
    // co-author edges made after the walk. Done with before the file goes, even on a failure.
    std::optional<Releaser> releaser;
    if (!crossrefs && mode_ != Mode::Authors) releaser.emplace(*file);
    releaser_ = releaser ? &*releaser : nullptr;
    walk(taken, threads);
    releaser_ = nullptr;
    years_ = nullptr;
  }
  // Only co-author edges read the entries after the walk (their keys and types): else what is
  // left of the bibliography goes while the authors are linked.
  Joined freeing;
  if (mode_ != Mode::Authors) {
    file_ = nullptr;
    // The file was read into the malloc arenas of the reading threads, which the graph's
    // later growth on other threads would not reuse: their free pages go back now.
    auto release = [gone = std::move(file)]() mutable {
      gone.reset();
      malloc_trim(0);
    };
    try {
      freeing.thread = std::thread(std::move(release));
    } catch (const std::system_error&) {
      release();
    }
  }
  linkAuthors();
  freeing.join();
  deleteSpareNodes(taken.size());
  file_ = nullptr;
}

void Importer::walk(const std::vector<std::size_t>& taken, unsigned threads) {
  const zelbib::File::Entries& entries = file_->entries();
  const std::size_t total = taken.size();
  threads = std::min(threads, kWalkThreads);
  // A few chunks per thread, so that threads that finish early take more.
  const std::size_t chunkSize =
      std::clamp<std::size_t>(total / (std::size_t(threads) * 4), 1, kLargestChunk);
  const std::size_t chunks = (total + chunkSize - 1) / chunkSize;
  auto report = [&](std::size_t done) {
    if (progress_ != nullptr &&
        progress_->progress(static_cast<int>(done), static_cast<int>(total)) ==
            nrv::ProgressState::Cancel)
      cancelled_ = true;
  };
  if (progress_ != nullptr)
    progress_->setComment("Importing " + std::to_string(total) + " entries");
  report(0);
  if (threads <= 1 || chunks <= 1) {
    PreparedEntry prepared;
    for (std::size_t k = 0; k < total && !cancelled_; ++k) {
      prepare(entries[taken[k]], preparer_, prepared);
      fillPublication(taken[k], k, prepared);
      fillFields(k, prepared);
      fileSpellings(prepared);
      fileFullNames(prepared);
      fileAuthorships(taken[k], k, prepared);
      if ((k + 1) % kLargestChunk == 0 || k + 1 == total) {
        walked(taken[k] + 1);
        report(k + 1);
      }
    }
    return;
  }
  // Each chunk is prepared on any thread and put into the graph in order, so that the graph is
  // the same for any number of threads; a few chunks in flight per thread bound the memory.
  machine::capMallocArenasForThreads(threads);
  tbb::task_arena arena(static_cast<int>(threads));
  tbb::enumerable_thread_specific<Preparer> preparers;
  // Chunks come back once put, and are filled again with the strings they hold.
  std::mutex spareMutex;
  std::vector<std::shared_ptr<Chunk>> spare;
  // A stage that takes a chunk's entries in walk order.
  auto inOrder = [&](auto&& fill) {
    return tbb::make_filter<std::shared_ptr<Chunk>, std::shared_ptr<Chunk>>(
        tbb::filter_mode::serial_in_order, [&, fill](std::shared_ptr<Chunk> chunk) {
          if (cancelled_) return chunk;
          for (std::size_t j = 0; j < chunk->entries.size(); ++j)
            fill(taken[chunk->begin + j], chunk->begin + j, chunk->entries[j]);
          return chunk;
        });
  };
  arena.execute([&] {
    std::size_t next = 0;
    tbb::parallel_pipeline(
        std::size_t(threads) * 4,
        tbb::make_filter<void, std::shared_ptr<Chunk>>(
            tbb::filter_mode::serial_in_order,
            [&](tbb::flow_control& fc) -> std::shared_ptr<Chunk> {
              if (next == chunks || cancelled_) {
                fc.stop();
                return nullptr;
              }
              std::shared_ptr<Chunk> chunk;
              {
                std::lock_guard<std::mutex> lock(spareMutex);
                if (!spare.empty()) {
                  chunk = std::move(spare.back());
                  spare.pop_back();
                }
              }
              if (chunk == nullptr) chunk = std::make_shared<Chunk>();
              chunk->begin = next * chunkSize;
              chunk->entries.resize(std::min(chunkSize, total - chunk->begin));
              ++next;
              return chunk;
            }) &
            tbb::make_filter<std::shared_ptr<Chunk>, std::shared_ptr<Chunk>>(
                tbb::filter_mode::parallel,
                [&](std::shared_ptr<Chunk> chunk) {
                  Preparer& local = preparers.local();
                  for (std::size_t j = 0; j < chunk->entries.size(); ++j)
                    prepare(entries[taken[chunk->begin + j]], local, chunk->entries[j]);
                  return chunk;
                }) &
            inOrder([&](std::size_t index, std::size_t walked, PreparedEntry& e) {
              fillPublication(index, walked, e);
            }) &
            inOrder(
                [&](std::size_t, std::size_t walked, PreparedEntry& e) { fillFields(walked, e); }) &
            tbb::make_filter<std::shared_ptr<Chunk>, std::shared_ptr<Chunk>>(
                tbb::filter_mode::serial_in_order,
                [&](std::shared_ptr<Chunk> chunk) {
                  if (cancelled_) return chunk;
                  prefetch(chunk->entries);
                  for (PreparedEntry& e : chunk->entries) fileSpellings(e);
                  return chunk;
                }) &
            inOrder([&](std::size_t, std::size_t, PreparedEntry& e) { fileFullNames(e); }) &
            inOrder([&](std::size_t index, std::size_t walked, PreparedEntry& e) {
              fileAuthorships(index, walked, e);
            }) &
            tbb::make_filter<std::shared_ptr<Chunk>, std::shared_ptr<Chunk>>(
                tbb::filter_mode::serial_in_order,
                [&](std::shared_ptr<Chunk> chunk) {
                  // Only once every stage is done with the chunk may its entries go.
                  if (!cancelled_) {
                    walked(taken[chunk->begin + chunk->entries.size() - 1] + 1);
                    report(chunk->begin + chunk->entries.size());
                  }
                  return chunk;
                }) &
            tbb::make_filter<std::shared_ptr<Chunk>, void>(
                tbb::filter_mode::parallel, [&](std::shared_ptr<Chunk> chunk) {
                  std::lock_guard<std::mutex> lock(spareMutex);
                  spare.push_back(std::move(chunk));
                }));
  });
}

void Importer::walked(std::size_t end) {
  if (releaser_) releaser_->releaseBefore(end);
}

void Importer::deleteSpareNodes(std::size_t taken) {
  for (std::size_t i = taken; i < publis_.size(); ++i) graph_.delNode(publis_[i]);
  // When only authors are imported, publis_ is empty while taken may be 5; the minimum keeps the
  // list from growing to five nodes that do not exist.
  publis_.resize(std::min(taken, publis_.size()));
}

void Importer::prepare(const zelbib::FileEntry& entry, Preparer& preparer,
                       PreparedEntry& out) const {
  if (withPublications()) {
    out.key = entry.key();
    out.label = entry.key();
  }
  out.fields.clear();
  out.hasAuthors = false;
  out.authorError.clear();
  out.note = importbibtex::KevraNote("");
  out.displayNames.clear();
  for (const auto& [name, field] : entry.fields()) {
    if (name == "year") continue;
    if (name == "author") {
      prepareAuthors(entry, preparer, out);
    } else if (withPublications() && keepsField(name)) {
      const auto& parts = field.valueParts();
      const bool number = !parts.empty() && parts.front().type() == zelbib::Number;
      std::string value = entry.field(name).value();
      int parsed = 0;
      const bool parses = number && nrv::fromText(value, parsed);
      if (!number) forceUtf8String(value);
      out.fields.push_back({&name, nrv::textHash(name), number, parses, parsed, std::move(value)});
    }
  }
  // Those of the entry prepared before stay for prepareAuthors to fill again.
  if (!out.hasAuthors) out.authors.clear();
}

void Importer::prepareAuthors(const zelbib::FileEntry& entry, Preparer& preparer,
                              PreparedEntry& out) const {
  out.hasAuthors = true;
  out.note = importbibtex::KevraNote(entry.comment());
  zelbib::AuthorList authors;
  try {
    // The choice has blanks inside it, so it is made before the names are split at blanks.
    authors.readFrom(zelbib::textModeBranches(entry.field("author").value()).c_str());
  } catch (const zelbib::parsing_error& e) {
    // BibTeX, too, gives up on the names of this entry only.
    out.authorError = std::to_string(entry.field("author")->line()) + ": " + e.what();
    out.authors.clear();
    return;
  }
  std::vector<std::string>& firstNames = preparer.first;
  std::vector<std::string>& vonNames = preparer.von;
  std::vector<std::string>& lastNames = preparer.last;
  std::vector<std::string>& jrNames = preparer.jr;
  importbibtex::ReadableWords& words = preparer.words;
  // The authors of an entry prepared before are filled again, their strings' room reused.
  std::size_t used = 0;
  for (std::size_t j = 0; j < authors.size(); ++j) {
    const zelbib::Author& a = authors[j];
    const bool member = out.note.isMember(static_cast<int>(j));
    words.read(a.first(), firstNames);
    words.read(a.von(), vonNames);
    words.read(a.last(), lastNames);
    words.read(a.jr(), jrNames);
    std::string aName = importbibtex::displayName(firstNames, vonNames, lastNames, jrNames);
    out.displayNames.push_back(aName);
    if (!withAuthors() || aName == "al. et" || isOthers(a) || isEtAl(a)) continue;

    if (used == out.authors.size()) out.authors.emplace_back();
    PreparedAuthor& author = out.authors[used++];
    author.written = std::move(aName);
    author.writtenHash = nrv::textHash(author.written);
    author.member = member;
    author.removed = false;
    author.replaced = false;
    const importbibtex::AuthorThesaurus::Replacement* r = nullptr;
    if (!thesaurus_.empty()) {
      std::vector<std::string> family = vonNames;
      family.insert(family.end(), lastNames.begin(), lastNames.end());
      // A key row names the key known before matching: under full names a spelling's own.
      r = thesaurus_.find(author.written,
                          fullNames_ ? importbibtex::fullNameKey(firstNames, family)
                                     : importbibtex::identityKey(firstNames, family, member));
    }
    if (r == nullptr) {
      prepareSpelling(firstNames, vonNames, lastNames, author.written, author.spelling);
    } else if (r->removes) {
      author.removed = true;
    } else {
      author.replaced = true;
      prepareSpelling(r->first, r->von, r->last,
                      importbibtex::displayName(r->first, r->von, r->last, r->jr), author.spelling);
    }
    if (fullNames_ && !author.removed)
      importbibtex::FullNameIdentity::prepare(author.spelling.first, author.spelling.family,
                                              author.fullNames);
  }
  out.authors.resize(used);
}

void Importer::prepareSpelling(const std::vector<std::string>& first,
                               const std::vector<std::string>& von,
                               const std::vector<std::string>& last, const std::string& display,
                               Spelling& out) const {
  // The display name alone does not tell where the first names end.
  out.lookup = display;
  out.lookup += '\x1E';
  for (const std::string& w : first) {
    out.lookup += w;
    out.lookup += '\x1F';
  }
  out.lookupHash = nrv::textHash(out.lookup);
  out.first = first;
  out.family = von;
  out.family.insert(out.family.end(), last.begin(), last.end());
  out.display = display;
  if (fullNames_) {
    out.key[0].clear();
    out.key[1].clear();
    out.letters = bibnet::letterCount(out.display);
  } else {
    out.key[0] = importbibtex::identityKey(out.first, out.family, false);
    out.key[1] = importbibtex::identityKey(out.first, out.family, true);
    out.keyHash[0] = nrv::textHash(out.key[0]);
    out.keyHash[1] = nrv::textHash(out.key[1]);
  }
}

void Importer::prefetch(const std::vector<PreparedEntry>& entries) const {
  for (const PreparedEntry& e : entries)
    for (const PreparedAuthor& a : e.authors)
      if (!a.removed) spellingIndex_.prefetch(a.spelling.lookupHash);
  // Then the texts the probes compare: loads that do not wait for each other.
  for (const PreparedEntry& e : entries)
    for (const PreparedAuthor& a : e.authors) {
      if (a.removed) continue;
      const std::uint32_t k = spellingIndex_.candidate(a.spelling.lookupHash);
      if (k != nrv::FlatIndex::kNone) __builtin_prefetch(spellingTable_[k].lookup.data());
    }
}

void Importer::fillPublication(std::size_t index, std::size_t walked, PreparedEntry& prepared) {
  const zelbib::FileEntry& entry = file_->entries()[index];
  const nrv::node publi = withPublications() ? publis_[walked] : nrv::node();
  prepared.year = years_->of(entry);
  if (withPublications()) {
    key_->setNodeValue(publi, std::move(prepared.key));
    type_->setNodeValue(publi, entry.type());
    year_->setNodeValue(publi, prepared.year);
    viewLabel_->setNodeValue(publi, std::move(prepared.label));
    viewColor_->setNodeValue(publi, nrv::Color::Beige);
  }
  if (!prepared.hasAuthors) return;
  if (withPublications() && prepared.note.hasTeamsPart())
    kevraTeams_->setNodeValue(publi, prepared.note.teams());
  if (!prepared.authorError.empty()) {
    walkErrors_.push_back(file_->entrySource(index) + ":" + prepared.authorError);
    return;
  }
  if (withPublications()) {
    authors_->setNodeValue(publi, std::move(prepared.displayNames));
    kevraAuthors_->setNodeValue(publi, prepared.note.indices());
  }
}

void Importer::fillFields(std::size_t walked, PreparedEntry& prepared) {
  if (!withPublications()) return;
  for (PreparedField& f : prepared.fields) storeField(f, publis_[walked]);
}

void Importer::fileSpellings(PreparedEntry& prepared) {
  if (!withAuthors() || !prepared.hasAuthors || !prepared.authorError.empty()) return;
  for (PreparedAuthor& a : prepared.authors) {
    if (a.removed) continue;
    const auto [number, isNew] = spellingOf(std::move(a.spelling));
    a.number = static_cast<std::uint32_t>(number);
    a.newSpelling = isNew;
  }
}

void Importer::fileFullNames(PreparedEntry& prepared) {
  if (!fullNames_ || !withAuthors() || !prepared.hasAuthors || !prepared.authorError.empty())
    return;
  // New spellings come in the order of their numbers.
  for (PreparedAuthor& a : prepared.authors)
    if (!a.removed && a.newSpelling)
      fullOfSpelling_.push_back(
          static_cast<std::uint32_t>(fullIdentity_.add(std::move(a.fullNames))));
}

void Importer::fileAuthorships(std::size_t index, std::size_t walked, PreparedEntry& prepared) {
  if (!withAuthors() || !prepared.hasAuthors || !prepared.authorError.empty()) return;
  const nrv::node publi = withPublications() ? publis_[walked] : nrv::node();
  PendingEntry pending{publi, prepared.year, index,
                       static_cast<std::uint32_t>(prepared.authors.size()), nullptr};
  if (!prepared.note.teams().empty())
    pending.note = std::make_unique<importbibtex::KevraNote>(std::move(prepared.note));
  for (PreparedAuthor& a : prepared.authors) {
    AuthorRef ref{kRemoved, a.removed ? kRemoved : a.number, a.member};
    if (a.removed || a.replaced) {
      ref.written = static_cast<std::uint32_t>(writtenOf(a.written, a.writtenHash));
    } else {
      // As written, the name is its spelling's display name: looked up once per spelling.
      if (ref.spelling >= writtenOfSpelling_.size())
        writtenOfSpelling_.resize(
            std::max<std::size_t>(ref.spelling + 1, writtenOfSpelling_.size() * 3 / 2), kRemoved);
      std::uint32_t& written = writtenOfSpelling_[ref.spelling];
      if (written == kRemoved)
        written = static_cast<std::uint32_t>(writtenOf(a.written, a.writtenHash));
      ref.written = written;
    }
    refs_.push_back(ref);
  }
  pending_.push_back(std::move(pending));
}

void Importer::storeField(PreparedField& field, nrv::node publi) {
  const std::string& name = *field.name;
  const auto [at, isNew] = fieldIndex_.findOrAdd(
      field.nameHash, [&](std::uint32_t k) { return fieldProperties_[k].name == name; });
  if (isNew) fieldProperties_.push_back({name});
  FieldProperties& f = fieldProperties_[at];
  if (field.number) {
    if (!f.numberFetched) {
      f.number = graph_.getProperty<nrv::IntegerProperty>(fieldProperty(name));
      f.numberFetched = true;
    }
    if (f.number != nullptr && field.parsed) f.number->setNodeValue(publi, field.parsedNumber);
  } else {
    if (!f.textFetched) {
      f.text = graph_.getProperty<nrv::StringProperty>(fieldProperty(name));
      f.textFetched = true;
    }
    if (f.text != nullptr) f.text->setNodeValue(publi, std::move(field.value));
  }
}

std::size_t Importer::writtenOf(const std::string& display, std::uint64_t hash) {
  auto [number, isNew] =
      writtenIndex_.findOrAdd(hash, [&](std::uint32_t k) { return written_[k] == display; });
  if (isNew) written_.push_back(display);
  return number;
}

std::pair<std::size_t, bool> Importer::spellingOf(Spelling&& s) {
  auto [number, isNew] = spellingIndex_.findOrAdd(
      s.lookupHash, [&](std::uint32_t k) { return spellingTable_[k].lookup == s.lookup; });
  if (isNew) spellingTable_.push_back(std::move(s));
  return {number, isNew};
}

void Importer::linkAuthors() {
  if (fullNames_) fullIdentity_.match(threads_);
  // The author of every authorship, in walk order (kRemoved for those the thesaurus removed):
  // the author nodes are made here, in order of first meeting.
  std::vector<std::uint32_t> authorOfRef;
  {
    authorOfRef.reserve(refs_.size());
    // The author of each spelling, as an ordinary author and as a laboratory member, once
    // found: authorships outnumber spellings many times, and keys cost a lookup each.
    std::vector<std::uint32_t> authorOf[2];
    for (auto& known : authorOf) known.assign(spellingTable_.size(), kRemoved);
    std::vector<std::pair<std::uint32_t, std::string>> teams;  // of new members, by author
    std::vector<std::uint32_t> members;  // the author of each laboratory member's authorship
    auto next = refs_.cbegin();
    for (PendingEntry& entry : pending_) {
      for (std::uint32_t j = 0; j < entry.authors; ++j) {
        const AuthorRef& ref = *next++;
        if (ref.spelling == kRemoved) {
          authorOfRef.push_back(kRemoved);
          continue;
        }
        std::uint32_t& known = authorOf[ref.member][ref.spelling];
        if (known == kRemoved) {
          const Spelling& sp = spellingTable_[ref.spelling];
          if (fullNames_) {
            const std::string& key = fullIdentity_.key(fullOfSpelling_[ref.spelling]);
            known = static_cast<std::uint32_t>(
                authorNode(key, nrv::textHash(key), ref.member, entry.note.get(), teams));
          } else {
            known = static_cast<std::uint32_t>(authorNode(
                sp.key[ref.member], sp.keyHash[ref.member], ref.member, entry.note.get(), teams));
          }
        }
        authorOfRef.push_back(known);
        if (ref.member) members.push_back(known);
      }
    }
    // The nodes in the order their authors were met, as one by one additions would number them.
    std::vector<nrv::node> made;
    graph_.addNodes(static_cast<unsigned>(authorNodes_.size()), made);
    for (std::size_t a = 0; a < made.size(); ++a) authorNodes_[a].n = made[a];
    for (const auto& [author, team] : teams) kevraTeam_->setNodeValue(made[author], team);
    for (std::uint32_t author : members) {
      fromKevra_->setNodeValue(made[author], true);
      viewColor_->setNodeValue(made[author], nrv::Color::Aquamarine);
    }
    for (nrv::node n : made) {
      viewLabelPosition_->setNodeValue(n, nrv::LabelBottom);
      viewTexture_->setNodeValue(n, kAuthorPicture);
    }
  }
  // Each author's label and written names depend on its authorships in walk order only: each
  // share of the authors is gone through on a thread of its own.
  const unsigned shares = static_cast<unsigned>(
      std::clamp<std::size_t>(authorOfRef.size() / kAuthorshipsPerShare, 1, threads_));
  auto gather = [&](unsigned share) {
    std::size_t k = 0;
    for (const AuthorRef& ref : refs_) {
      const std::uint32_t known = authorOfRef[k++];
      // Blocks of authors, so that threads seldom write the same cache line.
      if (known == kRemoved || (known >> 3) % shares != share) continue;
      AuthorNode& a = authorNodes_[known];
      // The label: the first spelling met, or under full names the one with most letters.
      if (a.label == SIZE_MAX ||
          (fullNames_ && spellingTable_[ref.spelling].letters > spellingTable_[a.label].letters))
        a.label = ref.spelling;
      auto w = std::find_if(a.writtenAs.begin(), a.writtenAs.end(),
                            [&](const auto& p) { return p.first == ref.written; });
      if (w == a.writtenAs.end())
        a.writtenAs.emplace_back(ref.written, 1);
      else
        ++w->second;
    }
  };
  if (shares == 1) {
    gather(0);
  } else {
    tbb::task_arena arena(static_cast<int>(shares));
    arena.execute([&] { tbb::parallel_for(0u, shares, [&](unsigned share) { gather(share); }); });
  }
  if (mode_ == Mode::AuthorsAndPublications) {
    const nrv::edge first = graph_.addEdges(
        [&](auto add) {
          std::size_t k = 0;
          for (const PendingEntry& entry : pending_)
            for (std::uint32_t j = 0; j < entry.authors; ++j, ++k)
              if (authorOfRef[k] != kRemoved) add(authorNodes_[authorOfRef[k]].n, entry.publi);
        },
        threads_);
    unsigned e = first.id;
    std::size_t k = 0;
    for (const PendingEntry& entry : pending_)
      for (std::uint32_t j = 0; j < entry.authors; ++j, ++k)
        if (authorOfRef[k] != kRemoved) year_->setEdgeValue(nrv::edge(e++), entry.year);
  } else if (mode_ == Mode::Authors) {
    linkCoAuthors(authorOfRef);
  }
  std::vector<std::uint32_t>().swap(authorOfRef);
  std::vector<PendingEntry>().swap(pending_);
  std::deque<AuthorRef>().swap(refs_);
  labelAuthors();
  freeAuthorWork();
}

void Importer::freeAuthorWork() {
  std::vector<Spelling> spellings = std::move(spellingTable_);
  std::vector<AuthorNode> authors = std::move(authorNodes_);
  std::vector<std::string> written = std::move(written_);
  importbibtex::FullNameIdentity identity = std::move(fullIdentity_);
  spellingTable_.clear();
  authorNodes_.clear();
  written_.clear();
  auto freeEach = [](auto& items) {
    using Item = typename std::remove_reference_t<decltype(items)>::value_type;
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, items.size(), 4096),
                      [&](const tbb::blocked_range<std::size_t>& r) {
                        for (std::size_t i = r.begin(); i < r.end(); ++i)
                          Item gone = std::move(items[i]);
                      });
  };
  tbb::task_arena arena(static_cast<int>(threads_));
  arena.execute([&] {
    tbb::parallel_invoke([&] { freeEach(spellings); }, [&] { freeEach(authors); },
                         [&] { freeEach(written); },
                         [&] { importbibtex::FullNameIdentity gone = std::move(identity); });
  });
}

void Importer::linkCoAuthors(const std::vector<std::uint32_t>& authorOfRef) {
  std::vector<nrv::node> authorNodes;
  std::size_t k = 0;
  for (const PendingEntry& entry : pending_) {
    authorNodes.clear();
    for (std::uint32_t j = 0; j < entry.authors; ++j, ++k)
      if (authorOfRef[k] != kRemoved) authorNodes.push_back(authorNodes_[authorOfRef[k]].n);
    if (authorNodes.size() > kMaxCoAuthors) {
      nrv::error() << "Entry " << file_->entries()[entry.index].key() << " has "
                   << authorNodes.size() << " authors: no co-author edges made (more than "
                   << kMaxCoAuthors << ")." << std::endl;
      continue;
    }
    const zelbib::FileEntry& source = file_->entries()[entry.index];
    for (std::size_t a = 0; a < authorNodes.size(); ++a) {
      for (std::size_t b = a + 1; b < authorNodes.size(); ++b) {
        const nrv::edge e = graph_.addEdge(authorNodes[a], authorNodes[b]);
        key_->setEdgeValue(e, source.key());
        type_->setEdgeValue(e, source.type());
        year_->setEdgeValue(e, entry.year);
      }
    }
  }
}

std::size_t Importer::authorNode(const std::string& key, std::uint64_t hash, bool member,
                                 importbibtex::KevraNote* note,
                                 std::vector<std::pair<std::uint32_t, std::string>>& teams) {
  const auto [number, isNew] =
      authorsMap_.findOrAdd(hash, [&](std::uint32_t k) { return authorNodes_[k].key == key; });
  if (!isNew) return number;
  authorNodes_.push_back({nrv::node(), key, SIZE_MAX, {}});
  if (member) {
    if (const std::string* team = note != nullptr ? note->takeTeam() : nullptr)
      teams.emplace_back(number, *team);
  }
  return number;
}

void Importer::labelAuthors() {
  // One property each, side by side: each task walks the authors in order and writes only its
  // own property (and its own member of the authors).
  auto labels = [this](nrv::StringProperty* p) {
    for (const AuthorNode& a : authorNodes_) p->setNodeValue(a.n, spellingTable_[a.label].display);
  };
  auto keys = [this] {
    for (AuthorNode& a : authorNodes_) identityKey_->setNodeValue(a.n, std::move(a.key));
  };
  auto families = [this] {
    std::string family;
    for (const AuthorNode& a : authorNodes_) {
      family.clear();
      for (const std::string& w : spellingTable_[a.label].family) {
        if (!family.empty()) family += ' ';
        family += w;
      }
      familyName_->setNodeValue(a.n, family);
    }
  };
  // The texts are made side by side, then stored in order.
  auto spellings = [this] {
    std::vector<std::vector<std::string>> written(authorNodes_.size());
    auto make = [&](std::size_t i) {
      AuthorNode& a = authorNodes_[i];
      std::stable_sort(a.writtenAs.begin(), a.writtenAs.end(),
                       [](const auto& x, const auto& y) { return x.second > y.second; });
      written[i].reserve(a.writtenAs.size());
      for (const auto& [w, count] : a.writtenAs)
        written[i].push_back(written_[w] + " (" + std::to_string(count) + ")");
    };
    if (threads_ <= 1) {
      for (std::size_t i = 0; i < written.size(); ++i) make(i);
    } else {
      tbb::parallel_for(tbb::blocked_range<std::size_t>(0, written.size(), 4096),
                        [&](const tbb::blocked_range<std::size_t>& r) {
                          for (std::size_t i = r.begin(); i < r.end(); ++i) make(i);
                        });
    }
    for (std::size_t i = 0; i < written.size(); ++i)
      spellingsProperty_->setNodeValue(authorNodes_[i].n, std::move(written[i]));
  };
  if (threads_ <= 1 || authorNodes_.size() < kLabelsPerTask) {
    labels(name_);
    labels(viewLabel_);
    keys();
    families();
    spellings();
    return;
  }
  tbb::task_arena arena(static_cast<int>(threads_));
  arena.execute([&] {
    tbb::parallel_invoke([&] { labels(name_); }, [&] { labels(viewLabel_); }, keys, families,
                         spellings);
  });
}

void Importer::dropUnusedKevraProperties() {
  // The two handles tested below are null when only authors are imported.
  if (!withPublications()) return;
  if (kevraTeams_->numberOfNonDefaultValuatedNodes() == 0) {
    graph_.delLocalProperty(bibnet::kLabTeams);
    // Null when only publications are imported. Otherwise the team of the authors goes together
    // with the teams of the publications. The handles are not to be used after this, so call it
    // when the import is done.
    if (kevraTeam_ != nullptr) graph_.delLocalProperty(bibnet::kLabTeam);
  }
  if (kevraAuthors_->numberOfNonDefaultValuatedNodes() == 0) {
    graph_.delLocalProperty(bibnet::kLabAuthors);
  }
}

bool Importer::layOut(nrv::PluginProgress* progress) {
  if (!withAuthors()) return true;
  if (progress != nullptr) progress->setComment("Laying out");
  std::string errorMessage;
  if (graph_.applyPropertyAlgorithm(kLayoutAlgorithm, viewLayout_, errorMessage, progress, nullptr))
    return true;
  // Without it a refused or cancelled layout reaches the user as a bare failure.
  if (progress != nullptr && progress->getError().empty()) progress->setError(errorMessage);
  return false;
}

// What the data set asks of one import.
struct ImportRequest {
  std::vector<std::string> files;  // the first, then "more files"
  std::string thesaurusFile;
  Mode mode = Mode::Authors;
  unsigned threads = 0;
  bool fullNames = false;
  bool inheritCrossref = false;
  bool layOut = true;
  std::vector<std::string> fields;  // lower-cased; empty: every field
};

ImportRequest readParameters(const nrv::DataSet* dataSet) {
  ImportRequest r;
  std::string filename;
  std::vector<std::string> moreFiles;
  if (dataSet != nullptr) {
    dataSet->get(kFileParameter, filename);
    dataSet->get(bibnet::kMoreFilesParameter, moreFiles);
    dataSet->get(bibnet::kThreadsParameter, r.threads);
    dataSet->get(bibnet::kCrossrefParameter, r.inheritCrossref);
    dataSet->get(bibnet::kLayOutParameter, r.layOut);
    nrv::StringCollection choice(kNodesChoices);
    choice.setCurrent(0u);
    if (dataSet->exists(kNodesParameter) && dataSet->get(kNodesParameter, choice)) {
      r.mode = static_cast<Mode>(choice.getCurrent());
    }
    nrv::StringCollection identity(kIdentityChoices);
    if (dataSet->exists(bibnet::kIdentityParameter) &&
        dataSet->get(bibnet::kIdentityParameter, identity)) {
      r.fullNames = identity.getCurrent() == 1;
    }
    dataSet->get(bibnet::kThesaurusParameter, r.thesaurusFile);
  }
  r.files.push_back(filename);
  r.files.insert(r.files.end(), moreFiles.begin(), moreFiles.end());
  return r;
}

// Why the import cannot start, or "".
std::string refusal(const ImportRequest& r, const nrv::Graph* graph) {
  if (r.files.front().empty()) return "Filename is empty.";
  if (graph == nullptr) return "No graph to import into.";
  for (const std::string& f : r.files) {
    if (f.empty()) return "Filename is empty.";
    // The reader takes a file it cannot open for an empty one; that must not look like success.
    if (!canOpenForReading(f)) return "Cannot open file: " + f;
  }
  return "";
}

// Reads the files in order into `bibFile`, one bibliography as BibTeX reads several databases:
// the macros of a file serve the later ones. An error costs the entry it arose in; everything
// else is read. A cancel asked for as a file starts ends the reading after that file; returns
// false then.
bool readFiles(const std::vector<std::string>& files, unsigned threads,
               nrv::PluginProgress* progress, zelbib::File& bibFile,
               std::vector<std::string>& errors) {
  bool cancelled = false;
  for (std::size_t i = 0; i < files.size() && !cancelled; ++i) {
    if (progress != nullptr) {
      progress->setComment("Reading " + files[i]);
      cancelled = progress->progress(static_cast<int>(i), static_cast<int>(files.size())) ==
                  nrv::ProgressState::Cancel;
    }
    for (const zelbib::parsing_error& e :
         bibFile.readFromFileRecovering(files[i], zelbib::File::StrictQuote, threads)) {
      errors.push_back(located(e));
    }
  }
  return !cancelled;
}

// The fields the import reads whatever "fields" names: the names, and the year (publicationyear.h).
const char* const kFieldsRead[] = {"author", "year", "date", "crossref"};

// What reading the files left for the report.
struct ReadOutcome {
  std::vector<std::string> errors;  // the readers', in order
  std::size_t entries = 0;
  bool cancelled = false;
};

// Reads the files into one bibliography and walks its entries into the graph. The bibliography
// is gone on return, so that its memory is given back before the layout takes its own.
ReadOutcome readAndImport(const ImportRequest& request, Importer& importer,
                          nrv::PluginProgress* progress) {
  ReadOutcome r;
  auto file = std::make_unique<zelbib::File>();
  zelbib::File& bibFile = *file;
  bibFile.setWarningSink([](const std::string& line) { nrv::warning() << line << std::endl; });
  defineMonthMacros(bibFile);
  // The fields nothing reads are not stored: on large files they are most of the memory.
  if (!request.fields.empty()) {
    std::vector<std::string> kept = request.fields;
    kept.insert(kept.end(), std::begin(kFieldsRead), std::end(kFieldsRead));
    bibFile.keepOnlyFields(kept);
  }
  r.cancelled = !readFiles(request.files, request.threads, progress, bibFile, r.errors);
  r.entries = bibFile.entries().size();
  if (!r.cancelled) {
    reportUndefinedMacros(bibFile, request.threads);
    if (request.inheritCrossref) bibFile.inheritCrossrefFields();
    importer.importEntries(file, request.threads);
    r.cancelled = importer.cancelled();
  }
  return r;
}

// The errors, after the walk's, on the error stream, and the counts in the data set.
void report(std::vector<std::string> errors, std::size_t entries, const Importer& importer,
            nrv::DataSet* dataSet) {
  errors.insert(errors.end(), importer.walkErrors().begin(), importer.walkErrors().end());
  for (const std::string& message : errors) {
    nrv::error() << "BibTeX file parsing error: " << message << std::endl;
  }
  if (dataSet != nullptr) {
    dataSet->set(nrv::ImportReport::entries, static_cast<unsigned>(entries));
    dataSet->set(nrv::ImportReport::duplicates, static_cast<unsigned>(importer.duplicates()));
    dataSet->set(nrv::ImportReport::errors, static_cast<unsigned>(errors.size()));
  }
}

}  // namespace

ImportBibTeX::ImportBibTeX(const nrv::PluginContext* context) : nrv::ImportModule(context) {
  addInParameter<std::string>(
      kFileParameter,
      paramHelp(paramRow("type", "pathname"),
                "This parameter indicates the pathname of the file(.bib) to import."),
      "");
  addInParameter<nrv::StringCollection>(
      kNodesParameter,
      paramHelp(paramRow("type", "String Collection") +
                    paramRow("values",
                             "Authors <i>(Create nodes for authors only, publications are "
                             "represented as edges between authors)</i><br>Authors and "
                             "Publications <i>(Create nodes for both authors and "
                             "publications)</i><br>Publications <i>(Create nodes for "
                             "publications only)</i>") +
                    paramRow("default", "Authors"),
                "The type of nodes to create"),
      kNodesChoices);
  addInParameter<nrv::StringCollection>(
      bibnet::kIdentityParameter,
      paramHelp(paramRow("type", "String Collection") +
                    paramRow("values",
                             "Initials and last name <i>(Spellings with the same initials and "
                             "last name are one author)</i><br>Full first names <i>(Written-out "
                             "first names keep people apart; an initial joins the one person "
                             "it fits)</i>") +
                    paramRow("default", "Initials and last name"),
                "How the spellings of an author are matched"),
      kIdentityChoices, false);
  addInParameter<std::string>(
      bibnet::kThesaurusParameter,
      paramHelp(paramRow("type", "pathname"),
                "A tab-separated UTF-8 file with the header label&lt;TAB&gt;replace by: each "
                "row renames an author (display name or identity key) before matching; an "
                "empty replacement leaves the author out."),
      "", false);
  addInParameter<bool>(
      bibnet::kCrossrefParameter,
      paramHelp(paramRow("type", "Boolean") + paramRow("default", "false"),
                "When true, an entry whose crossref names another entry of the file takes "
                "every field it lacks from it, as BibTeX does; otherwise only a missing year."),
      "false", false);
  addInParameter<unsigned>(
      bibnet::kThreadsParameter,
      paramHelp(paramRow("type", "unsigned int") + paramRow("default", "0"),
                "The threads that read the files (their entries are then prepared, names, keys "
                "and field texts, and put into the graph in order on at most eight); 0: every "
                "core the process may use. The graph does not depend on it."),
      "0", false);
  addInParameter<std::vector<std::string>>(
      bibnet::kMoreFilesParameter,
      paramHelp(paramRow("type", "list of pathnames") + paramRow("default", "none"),
                "Files(.bib) read after the first one, in order, into the same bibliography, as "
                "BibTeX reads several databases: the macros of a file serve those after it, and "
                "a key already read is a duplicate."),
      "", false);
  addInParameter<bool>(
      bibnet::kLayOutParameter,
      paramHelp(paramRow("type", "Boolean") + paramRow("default", "true"),
                "When true, the nodes are placed with the layout \"" +
                    std::string(kLayoutAlgorithm) +
                    "\" at the end; false leaves \"viewLayout\" as it is, for a graph whose "
                    "positions nobody will see."),
      "true", false);
  addInParameter<std::vector<std::string>>(
      bibnet::kFieldsParameter,
      paramHelp(paramRow("type", "list of field names") + paramRow("default", "none: every field"),
                "When given, only these fields (title, doi...) become properties of the "
                "publication nodes; the key, type, year, authors and laboratory properties are "
                "always made. Crossref inheritance happens before, so inherited fields count."),
      "", false);
}

bool ImportBibTeX::importGraph() {
  auto refuse = [this](const std::string& reason) {
    if (pluginProgress != nullptr) pluginProgress->setError(reason);
    return false;
  };
  ImportRequest request = readParameters(dataSet);
  const std::string refused = refusal(request, graph);
  if (!refused.empty()) return refuse(refused);
  if (request.threads == 0) request.threads = machine::usableCores();

  importbibtex::AuthorThesaurus thesaurus;
  if (!request.thesaurusFile.empty()) {
    try {
      thesaurus = importbibtex::AuthorThesaurus::read(request.thesaurusFile);
    } catch (const importbibtex::ThesaurusError& e) {
      return refuse(e.what());
    }
  }

  Importer importer(*graph, request.mode, request.fullNames, thesaurus, pluginProgress);
  const std::string clash = importer.clashingProperty();
  if (!clash.empty()) {
    return refuse("Property \"" + clash + "\" already exists with another kind.");
  }
  importer.fetchProperties();
  request.fields = chosenFields(dataSet);
  importer.keepOnlyFields(request.fields);

  const ReadOutcome read = readAndImport(request, importer, pluginProgress);
  // The host drops what a cancelled import made.
  if (read.cancelled) {
    if (pluginProgress != nullptr && pluginProgress->getError().empty())
      pluginProgress->setError("the import was cancelled");
    return false;
  }
  report(read.errors, read.entries, importer, dataSet);
  importer.dropUnusedKevraProperties();
  return !request.layOut || importer.layOut(pluginProgress);
}

NRV_PLUGIN(ImportBibTeX)
