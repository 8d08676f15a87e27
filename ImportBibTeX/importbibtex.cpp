// The BibTeX import module of the host: metadata, parameters and the import into a graph.
#include "importbibtex.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "authoridentity.h"
#include "authorthesaurus.h"
#include "bibnet/namematch.h"
#include "bibnet/vocabulary.h"
#include "forceutf8.h"
#include "kevranote.h"
#include "norvane/graph/graph.h"
#include "norvane/graph/lookup.h"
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
void reportUndefinedMacros(const zelbib::File& file) {
  for (const zelbib::File::UndefinedMacro& m : file.undefinedMacros()) {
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

// One run of importGraph: the property handles and the maps shared by all entries.
class Importer {
 public:
  // The graph and the thesaurus are held by reference and must outlive the importer. The property
  // handles are still null here; fetchProperties sets them.
  Importer(nrv::Graph& graph, Mode mode, const std::string& fileName, bool fullNames,
           const importbibtex::AuthorThesaurus& thesaurus)
      : graph_(graph),
        mode_(mode),
        fileName_(fileName),
        fullNames_(fullNames),
        thesaurus_(thesaurus) {}

  // A name of the graph that already holds a property of another kind, or "" when none does.
  std::string clashingProperty() const;
  void fetchProperties();
  // True when `name` is one of the import's own properties, in any mode.
  static bool isOwnProperty(const std::string& name);
  // Walks the entries; an entry whose author list fails loses its authors only.
  void importEntries(const zelbib::File::Entries& entries);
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

  // True when the mode of this run is in the set. Code that uses a handle must be guarded by the
  // same set as its row in the property table.
  bool uses(Modes modes) const { return (modes & bit(mode_)) != 0; }
  bool withPublications() const { return uses(kWithPublications); }
  bool withAuthors() const { return uses(kWithAuthors); }

  void importEntry(const zelbib::FileEntry& entry, nrv::node publi);
  void storeField(const zelbib::FileEntry& entry, const std::string& name,
                  const zelbib::Field& field, nrv::node publi);
  void importAuthors(const zelbib::FileEntry& entry, nrv::node publi, int year);
  void deleteSpareNodes(std::size_t taken);

  // Authors are matched once every spelling is known, so their nodes are made after the walk,
  // entry by entry in walk order.
  struct Spelling {
    std::vector<std::string> first, family;  // readable; family is von and last
    std::string display;
    // Both keys are kept because the same spelling can be a laboratory member in one entry and an
    // ordinary author in another.
    std::string key[2];  // the initials key, of an ordinary author and of a laboratory member
    // The number given by fullIdentity_; it stays SIZE_MAX when authors are matched by initials.
    std::size_t full = SIZE_MAX;
  };
  // Holds indices instead of pointers, since the tables they refer to still grow while entries are
  // walked.
  struct AuthorRef {
    std::size_t written;   // the display name as written
    std::size_t spelling;  // after the thesaurus; SIZE_MAX: removed by it
    bool member;
  };
  // Key and type are copied, so nothing here refers back to the parsed entry. The note is kept
  // because teams are taken from it only when the author nodes are made.
  struct PendingEntry {
    nrv::node publi;
    std::string key, type;
    int year;
    std::vector<AuthorRef> authors;
    importbibtex::KevraNote note;
  };
  struct AuthorNode {
    nrv::node n;
    std::string key;
    // SIZE_MAX from the creation of the node until linkAuthors picks the first spelling, which it
    // does right after.
    std::size_t label;                                        // a spelling
    // Counts the names as the file writes them, before the thesaurus, so a renamed author still
    // shows what was found.
    std::vector<std::pair<std::size_t, unsigned>> writtenAs;  // written spelling, authorships
  };
  std::size_t spellingOf(const std::vector<std::string>& first, const std::vector<std::string>& von,
                         const std::vector<std::string>& last, const std::string& display);
  std::size_t writtenOf(const std::string& display);
  void linkAuthors();
  std::size_t authorNode(const std::string& key, bool member, importbibtex::KevraNote& note);
  void labelAuthors();

  nrv::Graph& graph_;
  Mode mode_;
  std::string fileName_;
  bool fullNames_;
  const importbibtex::AuthorThesaurus& thesaurus_;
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

  // Starts with one node for each entry of the file, repeated keys included; the surplus is
  // deleted after the walk.
  std::vector<nrv::node> publis_;
  // The citation keys met so far, kept in every mode.
  std::unordered_set<std::string> publisMap_;
  std::vector<Spelling> spellingTable_;
  std::unordered_map<std::string, std::size_t> spellingIndex_;
  std::vector<std::string> written_;
  std::unordered_map<std::string, std::size_t> writtenIndex_;
  std::vector<PendingEntry> pending_;
  importbibtex::FullNameIdentity fullIdentity_;
  std::vector<AuthorNode> authorNodes_;
  // Maps an identity key to an index in authorNodes_. All spellings with the same key share one
  // node.
  std::unordered_map<std::string, std::size_t> authorsMap_;
  importbibtex::ReadableWords readableWords_;
  // Field properties by name, so that each name is looked up in the graph once per kind.
  std::unordered_map<std::string, nrv::PropertyInterface*> textFields_, numberFields_;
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

void Importer::importEntries(const zelbib::File::Entries& entries) {
  const importbibtex::PublicationYears years(entries);
  years_ = &years;
  if (withPublications()) {
    publis_.reserve(entries.size());
    // All nodes are made in one call, before it is known how many entries repeat a key.
    graph_.addNodes(static_cast<unsigned>(entries.size()), publis_);
  }
  // Counts accepted entries and so indexes the next free node. With the keys a, b, a, c four nodes
  // exist; c gets the one at index 2, taken ends at 3, and the node at index 3 is deleted.
  std::size_t taken = 0;
  for (const zelbib::FileEntry& entry : entries) {
    // A repeated key skips the entry and leaves its node to the next one.
    if (!publisMap_.insert(entry.key()).second) {
      ++duplicates_;
      continue;
    }
    // Without publication nodes this is a default node, which importEntry must not write to.
    const nrv::node publi = withPublications() ? publis_[taken] : nrv::node();
    ++taken;
    importEntry(entry, publi);
  }
  // Has to wait for the end of the walk, since a later entry can still add a spelling that changes
  // how earlier ones are matched.
  linkAuthors();
  deleteSpareNodes(taken);
  // The object it points to ends with this function.
  years_ = nullptr;
}

void Importer::deleteSpareNodes(std::size_t taken) {
  for (std::size_t i = taken; i < publis_.size(); ++i) graph_.delNode(publis_[i]);
  // When only authors are imported, publis_ is empty while taken may be 5; the minimum keeps the
  // list from growing to five nodes that do not exist.
  publis_.resize(std::min(taken, publis_.size()));
}

void Importer::importEntry(const zelbib::FileEntry& entry, nrv::node publi) {
  const int year = years_->of(entry);
  if (withPublications()) {
    key_->setNodeValue(publi, entry.key());
    type_->setNodeValue(publi, entry.type());
    year_->setNodeValue(publi, year);
    viewLabel_->setNodeValue(publi, entry.key());
    viewColor_->setNodeValue(publi, nrv::Color::Beige);
  }
  for (const auto& [name, field] : entry.fields()) {
    // The year was stored above from years_, so the raw field must not be stored a second time.
    if (name == "year") continue;
    if (name == "author") {
      // Runs in every mode, since a publication node also carries its author names, even when no
      // author nodes are made.
      importAuthors(entry, publi, year);
    } else if (withPublications()) {
      storeField(entry, name, field, publi);
    }
  }
}

void Importer::storeField(const zelbib::FileEntry& entry, const std::string& name,
                          const zelbib::Field& field, nrv::node publi) {
  const auto& parts = field.valueParts();
  // The first part of the value decides the kind; a field without parts counts as text.
  const bool number = !parts.empty() && parts.front().type() == zelbib::Number;
  // One name can occur as a number in one entry and as text in another, so each kind has its own
  // cache.
  auto& cache = number ? numberFields_ : textFields_;
  auto it = cache.find(name);
  if (it == cache.end()) {
    nrv::PropertyInterface* p = nullptr;
    const std::string property = fieldProperty(name);
    if (number) {
      p = graph_.getProperty<nrv::IntegerProperty>(property);
    } else {
      p = graph_.getProperty<nrv::StringProperty>(property);
    }
    // A null result is cached as well, so the graph is not asked again for a name that gave no
    // property.
    it = cache.emplace(name, p).first;
  }
  // Without a property of this kind the value is left out and the rest of the entry goes on.
  if (it->second == nullptr) return;
  std::string value = entry.field(name).value();
  if (!number) forceUtf8String(value);
  // Set through the common interface, which takes text for both kinds, so the cache need not know
  // the exact type.
  it->second->setNodeStringValue(publi, value);
}

void Importer::importAuthors(const zelbib::FileEntry& entry, nrv::node publi, int year) {
  importbibtex::KevraNote note(entry.comment());
  // Done before the names are parsed, so an entry with a broken author list still keeps its teams.
  if (withPublications() && note.hasTeamsPart()) kevraTeams_->setNodeValue(publi, note.teams());

  zelbib::AuthorList authors;
  try {
    authors.readFrom(entry.field("author").value().c_str());
  } catch (const zelbib::parsing_error& e) {
    // BibTeX, too, gives up on the names of this entry only.
    walkErrors_.push_back(fileName_ + ":" + std::to_string(entry.field("author")->line()) + ": " +
                          e.what());
    // Leaves before anything is queued: the entry gets no author names and no author edges, while
    // its other fields are stored as usual.
    return;
  }

  std::vector<std::string> authPropValue;
  // The note in here is a placeholder. The real one is still needed in the loop below and is moved
  // in at the end.
  PendingEntry pending{publi, entry.key(), entry.type(), year, {}, importbibtex::KevraNote("")};
  std::vector<std::string> firstNames, vonNames, lastNames, jrNames;
  for (std::size_t j = 0; j < authors.size(); ++j) {
    const zelbib::Author& a = authors[j];
    // Membership goes by the position in the full list, counted from 0, so skipped names such as
    // "others" still take up a position.
    const bool member = note.isMember(static_cast<int>(j));
    readableWords_.read(a.first(), firstNames);
    readableWords_.read(a.von(), vonNames);
    readableWords_.read(a.last(), lastNames);
    readableWords_.read(a.jr(), jrNames);
    const std::string aName = importbibtex::displayName(firstNames, vonNames, lastNames, jrNames);
    // Every name is listed on the publication, also those that the next line keeps from becoming
    // authors.
    authPropValue.push_back(aName);
    // A list written as "et, al." parses to the first name "al." and the last name "et", hence the
    // display name "al. et".
    if (!withAuthors() || aName == "al. et" || isOthers(a) || isEtAl(a)) continue;

    // SIZE_MAX stands until a spelling is chosen below; for an author the thesaurus removes it
    // remains, and linkAuthors skips the reference.
    AuthorRef ref{writtenOf(aName), SIZE_MAX, member};
    const importbibtex::AuthorThesaurus::Replacement* r = nullptr;
    // With no thesaurus there is nothing to find, so the key is not built for each author.
    if (!thesaurus_.empty()) {
      std::vector<std::string> family = vonNames;
      family.insert(family.end(), lastNames.begin(), lastNames.end());
      // A key row names the key known before matching: under full names a spelling's own.
      r = thesaurus_.find(aName, fullNames_
                                     ? importbibtex::fullNameKey(firstNames, family)
                                     : importbibtex::identityKey(firstNames, family, member));
    }
    // Three outcomes: without a row the author keeps the name from the file, a row with a name
    // replaces it, and a removing row leaves the spelling unset.
    if (r == nullptr) {
      ref.spelling = spellingOf(firstNames, vonNames, lastNames, aName);
    } else if (!r->removes) {
      ref.spelling = spellingOf(r->first, r->von, r->last,
                                importbibtex::displayName(r->first, r->von, r->last, r->jr));
    }
    pending.authors.push_back(ref);
  }

  if (withPublications()) {
    authors_->setNodeValue(publi, authPropValue);
    kevraAuthors_->setNodeValue(publi, note.indices());
  }
  if (withAuthors()) {
    // The last use of the note in this function; its indices were read just above, before the
    // move.
    pending.note = std::move(note);
    pending_.push_back(std::move(pending));
  }
}

std::size_t Importer::writtenOf(const std::string& display) {
  // The index offered is the current size, which is the place the new name takes in the next line.
  // Both containers must therefore grow together.
  auto [it, isNew] = writtenIndex_.try_emplace(display, written_.size());
  if (isNew) written_.push_back(display);
  return it->second;
}

std::size_t Importer::spellingOf(const std::vector<std::string>& first,
                                 const std::vector<std::string>& von,
                                 const std::vector<std::string>& last, const std::string& display) {
  // The display name alone does not tell where the first names end.
  std::string lookup = display;
  // The first names "Ana" with the family "Lima Reis" and the first names "Ana Lima" with the
  // family "Reis" show the same text, but their keys differ. Adding the first names one by one,
  // each with an end mark, tells them apart. The border between von and last needs no mark, as
  // both go into the family.
  lookup += '\x1E';
  for (const std::string& w : first) lookup += w + '\x1F';
  auto [it, isNew] = spellingIndex_.try_emplace(lookup, spellingTable_.size());
  if (!isNew) return it->second;
  Spelling s;
  s.first = first;
  s.family = von;
  s.family.insert(s.family.end(), last.begin(), last.end());
  s.display = display;
  if (fullNames_) {
    // Only registers the spelling. Its key does not exist until linkAuthors has called match().
    s.full = fullIdentity_.add(s.first, s.family);
  } else {
    // For "Jean Paul Roy" the ordinary key is "J. P. Roy" and the member key "J. Roy".
    s.key[0] = importbibtex::identityKey(s.first, s.family, false);
    s.key[1] = importbibtex::identityKey(s.first, s.family, true);
  }
  spellingTable_.push_back(std::move(s));
  return it->second;
}

// Makes the author nodes and edges from the queued entries. Running through them in walk order
// fixes the order of the nodes and which spelling counts as the first one met.
void Importer::linkAuthors() {
  // Must come before the first key() below, and after the last spelling has been added.
  if (fullNames_) fullIdentity_.match();
  std::vector<nrv::node> authorNodes;
  for (PendingEntry& entry : pending_) {
    authorNodes.clear();
    for (const AuthorRef& ref : entry.authors) {
      if (ref.spelling == SIZE_MAX) continue;
      const Spelling& sp = spellingTable_[ref.spelling];
      // The flag serves as the index: 0 for an ordinary author, 1 for a laboratory member.
      const std::string& key = fullNames_ ? fullIdentity_.key(sp.full) : sp.key[ref.member];
      // authorNode may enlarge the vector, so its index is turned into a reference only
      // afterwards. This reference holds for the current author only.
      AuthorNode& a = authorNodes_[authorNode(key, ref.member, entry.note)];
      // The label: the first spelling met, or under full names the one with most letters.
      if (a.label == SIZE_MAX ||
          (fullNames_ &&
           bibnet::letterCount(sp.display) > bibnet::letterCount(spellingTable_[a.label].display)))
        a.label = ref.spelling;
      // Counts how often the author appears under each written name, so the numbers add up to the
      // authorships.
      auto w = std::find_if(a.writtenAs.begin(), a.writtenAs.end(),
                            [&](const auto& p) { return p.first == ref.written; });
      if (w == a.writtenAs.end())
        a.writtenAs.emplace_back(ref.written, 1);
      else
        ++w->second;
      const nrv::node author = a.n;
      authorNodes.push_back(author);
      // Only ever switched on: one entry that marks the author as a member is enough, and later
      // entries do not undo it.
      if (ref.member) {
        fromKevra_->setNodeValue(author, true);
        viewColor_->setNodeValue(author, nrv::Color::Aquamarine);
      }
      if (mode_ == Mode::AuthorsAndPublications)
        year_->setEdgeValue(graph_.addEdge(author, entry.publi), entry.year);
    }
    // Counts the authors left after the thesaurus. The author nodes of such an entry stay; only
    // its edges are left out. At the limit itself, 1000 authors still make 1000 * 999 / 2 = 499500
    // edges.
    if (mode_ == Mode::Authors && authorNodes.size() > kMaxCoAuthors) {
      nrv::error() << "Entry " << entry.key << " has " << authorNodes.size()
                   << " authors: no co-author edges made (more than " << kMaxCoAuthors << ")."
                   << std::endl;
    } else if (mode_ == Mode::Authors) {
      for (std::size_t a = 0; a < authorNodes.size(); ++a) {
        // Starting after a joins each pair of positions once: four authors give six edges, each
        // carrying the key, type and year of the entry.
        for (std::size_t b = a + 1; b < authorNodes.size(); ++b) {
          const nrv::edge e = graph_.addEdge(authorNodes[a], authorNodes[b]);
          key_->setEdgeValue(e, entry.key);
          type_->setEdgeValue(e, entry.type);
          year_->setEdgeValue(e, entry.year);
        }
      }
    }
  }
  // Swapping with an empty vector gives the memory back, which clear() would not do. Nothing below
  // needs the entries.
  std::vector<PendingEntry>().swap(pending_);
  labelAuthors();
}

std::size_t Importer::authorNode(const std::string& key, bool member,
                                 importbibtex::KevraNote& note) {
  auto [it, isNew] = authorsMap_.try_emplace(key, authorNodes_.size());
  // The texture, label position and team are set only when the node is made; a later meeting
  // returns the index and changes none of them.
  if (!isNew) return it->second;
  const nrv::node n = graph_.addNode();
  // The index stored in the map above is the place this node takes, so the push must follow the
  // insertion directly.
  authorNodes_.push_back({n, key, SIZE_MAX, {}});
  if (member) {
    if (const std::string* team = note.takeTeam()) kevraTeam_->setNodeValue(n, *team);
  }
  viewLabelPosition_->setNodeValue(n, nrv::LabelBottom);
  viewTexture_->setNodeValue(n, kAuthorPicture);
  return it->second;
}

void Importer::labelAuthors() {
  std::vector<std::string> spellings;
  for (AuthorNode& a : authorNodes_) {
    // The index is valid for every node, because linkAuthors sets the label of each node as soon
    // as it has been made.
    const Spelling& label = spellingTable_[a.label];
    name_->setNodeValue(a.n, label.display);
    viewLabel_->setNodeValue(a.n, label.display);
    identityKey_->setNodeValue(a.n, a.key);
    std::string family;
    for (const std::string& w : label.family) family += (family.empty() ? "" : " ") + w;
    familyName_->setNodeValue(a.n, family);
    // Most frequent first, and the stable sort keeps names with equal counts in the order they
    // were met. A node written once as "A. Roy" and three times as "Ana Roy" lists "Ana Roy (3)",
    // then "A. Roy (1)".
    std::stable_sort(a.writtenAs.begin(), a.writtenAs.end(),
                     [](const auto& x, const auto& y) { return x.second > y.second; });
    spellings.clear();
    for (const auto& [written, count] : a.writtenAs)
      spellings.push_back(written_[written] + " (" + std::to_string(count) + ")");
    spellingsProperty_->setNodeValue(a.n, spellings);
  }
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
  // Publications alone have no edges between them and no layout handle was fetched, so there is
  // nothing to arrange and that counts as success.
  if (!withAuthors()) return true;
  std::string errorMessage;
  if (graph_.applyPropertyAlgorithm(kLayoutAlgorithm, viewLayout_, errorMessage, progress, nullptr))
    return true;
  // Without it a refused or cancelled layout reaches the user as a bare failure.
  if (progress != nullptr && progress->getError().empty()) progress->setError(errorMessage);
  return false;
}

}  // namespace

ImportBibTeX::ImportBibTeX(const nrv::PluginContext* context) : nrv::ImportModule(context) {
  addInParameter<std::string>(
      kFileParameter,
      paramHelp(paramRow("type", "pathname"),
                "This parameter indicates the pathname of the file(.bib) to import."),
      "");
  // The choices must stay in the order of Mode, as importGraph casts the chosen position to it.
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
  // The path may stay empty, in which case importGraph works with an empty thesaurus.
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
                "The threads that read the file; 0: every core the process may use. The graph "
                "does not depend on it."),
      "0", false);
}

// All refusals come before fetchProperties, so a refused run leaves the graph as it was. After
// that point only the layout can make the result false, and by then the graph is already filled.
bool ImportBibTeX::importGraph() {
  std::string filename, thesaurusFile;
  Mode toImport = Mode::Authors;
  unsigned threads = 0;
  bool fullNames = false;
  bool inheritCrossref = false;
  // Without a data set the file name stays empty and the run ends at the first refusal below.
  if (dataSet != nullptr) {
    dataSet->get(kFileParameter, filename);
    if (dataSet->exists(bibnet::kThreadsParameter))
      dataSet->get(bibnet::kThreadsParameter, threads);
    if (dataSet->exists(bibnet::kCrossrefParameter))
      dataSet->get(bibnet::kCrossrefParameter, inheritCrossref);
    nrv::StringCollection choice(kNodesChoices);
    // The first choice, authors only, is the default when the parameter is not given.
    choice.setCurrent(0u);
    if (dataSet->exists(kNodesParameter) && dataSet->get(kNodesParameter, choice)) {
      toImport = static_cast<Mode>(choice.getCurrent());
    }
    nrv::StringCollection identity(kIdentityChoices);
    if (dataSet->exists(bibnet::kIdentityParameter) &&
        dataSet->get(bibnet::kIdentityParameter, identity)) {
      fullNames = identity.getCurrent() == 1;
    }
    dataSet->get(bibnet::kThesaurusParameter, thesaurusFile);
  }
  // Always returns false, so a caller can report the reason and leave in one statement.
  auto refuse = [this](const std::string& reason) {
    if (pluginProgress != nullptr) pluginProgress->setError(reason);
    return false;
  };
  if (filename.empty()) return refuse("Filename is empty.");
  if (graph == nullptr) return refuse("No graph to import into.");
  // The reader takes a file it cannot open for an empty one; that must not look like success.
  if (!canOpenForReading(filename)) return refuse("Cannot open file: " + filename);

  // Declared outside the if because the importer keeps a reference to it until the end of the run.
  importbibtex::AuthorThesaurus thesaurus;
  if (!thesaurusFile.empty()) {
    try {
      thesaurus = importbibtex::AuthorThesaurus::read(thesaurusFile);
    } catch (const importbibtex::ThesaurusError& e) {
      return refuse(e.what());
    }
  }

  Importer importer(*graph, toImport, filename, fullNames, thesaurus);
  // Looks without changing anything, so that a name of the wrong kind is found before any handle
  // is fetched.
  const std::string clash = importer.clashingProperty();
  if (!clash.empty()) {
    return refuse("Property \"" + clash + "\" already exists with another kind.");
  }
  importer.fetchProperties();

  std::vector<std::string> errors;
  // Copied out of the block below, as the file no longer exists when the report is written.
  std::size_t entries = 0;
  {
    // Scoped so that the file's memory is given back before the layout takes its own.
    zelbib::File bibFile;
    bibFile.setWarningSink([](const std::string& line) { nrv::warning() << line << std::endl; });
    // Comes before the reading, so that the month names are known when the first entry uses one.
    defineMonthMacros(bibFile);
    // An error costs the entry it arose in; everything else is imported.
    for (const zelbib::parsing_error& e :
         bibFile.readFromFileRecovering(filename, zelbib::File::StrictQuote, threads)) {
      errors.push_back(located(e));
    }
    reportUndefinedMacros(bibFile);
    // Has to come before importEntries, which stores whatever fields an entry has at that moment.
    if (inheritCrossref) bibFile.inheritCrossrefFields();
    // Everything the importer keeps beyond this call is copied or belongs to the graph, so the
    // file may be released right after it.
    importer.importEntries(bibFile.entries());
    entries = bibFile.entries().size();
  }
  // Parse errors come first, then the author lists that failed during the walk; both count in the
  // report.
  errors.insert(errors.end(), importer.walkErrors().begin(), importer.walkErrors().end());
  for (const std::string& message : errors) {
    nrv::error() << "BibTeX file parsing error: " << message << std::endl;
  }
  if (dataSet != nullptr) {
    // Counts every entry read, repeated keys included. With 10 entries and 2 duplicates, 8 were
    // imported.
    dataSet->set(nrv::ImportReport::entries, static_cast<unsigned>(entries));
    dataSet->set(nrv::ImportReport::duplicates, static_cast<unsigned>(importer.duplicates()));
    dataSet->set(nrv::ImportReport::errors, static_cast<unsigned>(errors.size()));
  }

  // Must wait until all entries are stored, since it looks for values on the nodes.
  importer.dropUnusedKevraProperties();
  return importer.layOut(pluginProgress);
}

NRV_PLUGIN(ImportBibTeX)
