// Entries, fields and field handles.
#include "zelbibtex/entry.h"

namespace zelbib {

// A file holds one field map node per field: the line shares the parts' word (see FieldParts).
static_assert(sizeof(void*) != 8 || sizeof(Field) == 56, "a field takes 56 bytes on 64-bit");

namespace {
const std::string kNullName = "{null}";
const std::string kEmpty;
}  // namespace

std::string lowerCased(const std::string& name) {
  std::string key = name;
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return key;
}

// The end state of an iteration: without an entry the handle tests false, its value is empty, and
// add and clear do nothing.
FieldHandle::FieldHandle() : xname_(kNullName), missing_(false), field_(), entry_(nullptr) {}

// A handle to a field that is not there keeps the name, so that add can create the field later.
// Until materialize runs, field_ points at nothing and must not be followed.
FieldHandle::FieldHandle(Entry* e, const std::string& name)
    : xname_(name), missing_(true), field_(), entry_(e) {}

FieldHandle::FieldHandle(Entry* e, FieldsMap::iterator f)
    : xname_(f->first), missing_(false), field_(f), entry_(e) {}

// Concatenates the parts in order. Literal parts give their own content, while a String part is a
// name that the entry resolves through valueOf; a missing field reads as empty text.
std::string FieldHandle::value() const {
  std::string v;
  if (missing_ || !entry_) return v;
  for (const ValuePart& p : field_->second.valueParts()) {
    switch (p.type()) {
      case Braced:
      case Quoted:
      case Number:
        v += p.content();
        break;
      case String:
        v += entry_->valueOf(p.content());
        break;
    }
  }
  return v;
}

void FieldHandle::materialize(int line) {
  if (!missing_) return;
  // The name asked for may differ in case from an existing field, which is then the one taken.
  field_ = entry_->addField(xname_, -1).field_;
  // Set for a new field and for one that was already in the map, whose earlier line is replaced.
  field_->second.setLine(line);
  missing_ = false;
}

FieldHandle& FieldHandle::add(const ValuePart& p, int line) {
  if (!entry_) return *this;
  materialize(line);
  field_->second.valueParts_.push_back(p);
  return *this;
}

// Drops the parts but leaves the field in the map, so hasField still finds it.
void FieldHandle::clear() {
  if (missing_ || !entry_) return;
  field_->second.valueParts_.clear();
}

// True for a missing field too, since such a handle can still be added to; isMissing tells the two
// apart.
FieldHandle::operator bool() const {
  return entry_ != nullptr && (missing_ || field_ != entry_->fieldsMap_.end());
}

void FieldHandle::next() {
  if (!entry_ || missing_) {
    *this = FieldHandle();
    return;
  }
  // Steps in the map's order. Past the last field the handle becomes the default one, which ends a
  // loop that started at firstField.
  ++field_;
  if (field_ == entry_->fieldsMap_.end())
    *this = FieldHandle();
  else
    xname_ = field_->first;
}

Entry::Entry() : line_(-1) {}

Entry::Entry(const std::string& type, const std::string& key, int line)
    : type_(type), key_(key), line_(line) {}

Entry::Entry(const Entry& e) : Entry(e, nullptr) {}

Entry& Entry::operator=(const Entry& e) {
  if (this != &e) {
    type_ = e.type_;
    key_ = e.key_;
    fieldsMap_ = e.fieldsMap_;
    sortKey_.reset(e.sortKey_ ? new std::string(*e.sortKey_) : nullptr);
    line_ = e.line_;
    comment_ = e.comment_;
    // Comes after the map is assigned, because names may borrow only from the keys of this entry's
    // own map.
    shareNames();
  }
  return *this;
}

Entry::Entry(Entry&& e) noexcept : Entry(std::move(e), nullptr) {}

Entry& Entry::operator=(Entry&& e) noexcept {
  type_ = std::move(e.type_);
  key_ = std::move(e.key_);
  fieldsMap_ = std::move(e.fieldsMap_);
  sortKey_ = std::move(e.sortKey_);
  line_ = e.line_;
  comment_ = std::move(e.comment_);
  shareNames();
  return *this;
}

Entry::Entry(const Entry& e, NodePool* pool)
    : type_(e.type_),
      key_(e.key_),
      fieldsMap_(e.fieldsMap_, FieldsMap::allocator_type(pool)),
      sortKey_(e.sortKey_ ? new std::string(*e.sortKey_) : nullptr),
      line_(e.line_),
      comment_(e.comment_) {
  shareNames();
}

Entry::Entry(Entry&& e, NodePool* pool)
    : type_(std::move(e.type_)),
      key_(std::move(e.key_)),
      fieldsMap_(std::move(e.fieldsMap_), FieldsMap::allocator_type(pool)),
      sortKey_(std::move(e.sortKey_)),
      line_(e.line_),
      comment_(std::move(e.comment_)) {
  shareNames();
}

// The map is moved together with its allocator, so its nodes stay where they are and names
// borrowed from their keys remain valid without shareNames.
Entry::Entry(Entry&& e, InPlace) noexcept
    : key_(std::move(e.key_)),
      fieldsMap_(std::move(e.fieldsMap_)),
      sortKey_(std::move(e.sortKey_)),
      line_(e.line_),
      comment_(std::move(e.comment_)) {
  // A borrowed type is borrowed again from the same string, which therefore has to outlive this
  // entry as well.
  if (e.type_.owned())
    type_ = std::move(e.type_);
  else
    type_.borrow(&e.type_.get());
}

Entry::~Entry() = default;

void Entry::setSortKey(const std::string& s) {
  if (sortKey_)
    *sortKey_ = s;
  else
    sortKey_.reset(new std::string(s));
}

// Fields are filed under the lower-cased name, with the spelling kept beside it: "Author" gives
// key "author" and name "Author". A later "AUTHOR" returns that same field, with its first
// spelling and line unchanged.
FieldHandle Entry::addField(const std::string& name, int line) {
  std::pair<FieldsMap::iterator, bool> added = fieldsMap_.try_emplace(lowerCased(name));
  if (added.second) {
    Field& f = added.first->second;
    f.setLine(line);
    NodePool* pool = fieldsMap_.get_allocator().pool();
    // A name that is already lower case costs no second string, as it borrows the key in its own
    // node. Other spellings are shared through the pool, or owned by the field when there is no
    // pool.
    if (name == added.first->first)
      f.name_.borrow(&added.first->first);
    else if (pool)
      f.name_.borrow(pool->share(name));
    else
      f.name_.own(name);
  }
  return FieldHandle(this, added.first);
}

void Entry::shareNames() {
  NodePool* pool = fieldsMap_.get_allocator().pool();
  if (pool && type_.owned()) type_.borrow(pool->share(type_.get()));
  for (FieldsMap::value_type& kv : fieldsMap_) {
    SharedText& name = kv.second.name_;
    // Names equal to their key are pointed at this map's key even if they were borrowed before,
    // since the earlier key may belong to another entry.
    if (name.get() == kv.first)
      name.borrow(&kv.first);
    else if (pool && name.owned())
      name.borrow(pool->share(name.get()));
  }
}

FieldHandle Entry::field(const std::string& fieldName) const {
  // The handle can change the entry, so a const entry is still writable through it. The name is
  // looked up as given, not lower-cased first as in addField.
  Entry* self = const_cast<Entry*>(this);
  FieldsMap::iterator it = self->fieldsMap_.find(fieldName);
  if (it == self->fieldsMap_.end()) return FieldHandle(self, fieldName);
  return FieldHandle(self, it);
}

bool Entry::hasField(const std::string& fieldName) const {
  return fieldsMap_.count(fieldName) != 0;
}

FieldHandle Entry::firstField() const {
  Entry* self = const_cast<Entry*>(this);
  if (self->fieldsMap_.empty()) return FieldHandle();
  return FieldHandle(self, self->fieldsMap_.begin());
}

const std::string& Entry::longestFieldName() const {
  const std::string* best = &kEmpty;
  long long bestLength = -1;
  for (const auto& kv : fieldsMap_) {
    // The strict comparison lets the first of equally long names win. With no fields the result is
    // the static empty string, so the returned reference is valid either way.
    if (static_cast<long long>(kv.first.size()) > bestLength) {
      bestLength = static_cast<long long>(kv.first.size());
      best = &kv.first;
    }
  }
  return *best;
}

std::string Entry::valueOf(const std::string&) const { return std::string(); }

}  // namespace zelbib
