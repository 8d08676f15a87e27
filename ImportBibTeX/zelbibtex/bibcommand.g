// Command grammar: the tokens and rules of one @-command (entry, @string or @preamble).
header "post_include_hpp" {
#include <string>
#include <vector>

#include "zelbibtex/entry.h"
#include "zelbibtex/fastparser.h"
#include "zelbibtex/fastscanner.h"
#include "zelbibtex/parsedbibfile.h"
}

options {
  language = "Cpp";
}

{
#include <iostream>
#include <iterator>

#include <antlr/TokenStreamSelector.hpp>

#include "bibcommandlexer.hpp"
#include "zelbibtex/file.h"

void bibcommandparser::setBraceStartsValue(bool b) {
  bibcommandlexer* lexer = dynamic_cast<bibcommandlexer*>(pbf_->selector()->getCurrentStream());
  if (lexer)
    lexer->setBraceStartsValue(b);
  else
    std::cout << "cannot cast to bibcommandlexer" << std::endl;
}

void bibcommandparser::noteMacroUses(int line) {
  zelbib::File* file = pbf_->file();
  for (const zelbib::ValuePart& p : currentValueParts_)
    if (p.type() == zelbib::String) file->noteMacroUse(p.content(), static_cast<unsigned>(line));
}

void bibcommandparser::newEntry(const antlr::RefToken& type, const std::string& key) {
  int l = type->getLine();
  setBraceStartsValue(true);
  currentEntry_ = pbf_->file()->addEntry(zelbib::Entry(zelbib::takeText(type), key, l));
}
}

class bibcommandparser extends Parser("zelbib::FastParser");
options {
  k = 2;
  buildAST = false;
  defaultErrorHandler = false;
}
{
public:
  void setParsedBibFile(ParsedBibFile* pbf) { pbf_ = pbf; }

protected:
  void setBraceStartsValue(bool b);
  void addPart(zelbib::ValuePartType t, std::string&& v) {
    currentValueParts_.emplace_back(t, std::move(v));
  }

private:
  void newEntry(const antlr::RefToken& type, const std::string& key);
  // Records the macros the macro definition read last names that are not defined yet.
  void noteMacroUses(int line);

  ParsedBibFile* pbf_ = nullptr;
  zelbib::Entry* currentEntry_ = nullptr;
  std::vector<zelbib::ValuePart> currentValueParts_;
}

parse
  : { setBraceStartsValue(false); }
    ( preamble | entry | stringdef )
  ;

stringdef
  { std::string i; int l = 0; }
  : STRINGDEF
    ( LPARENTHESIS { setBraceStartsValue(true); } i=id e:EQUAL { l = e->getLine(); } fieldValue
      RPARENTHESIS
    | LBRACE { setBraceStartsValue(true); } i=id f:EQUAL { l = f->getLine(); } fieldValue RBRACE
    )
    {
      noteMacroUses(l);
      pbf_->file()->defineString(i, std::make_move_iterator(currentValueParts_.begin()),
                                 std::make_move_iterator(currentValueParts_.end()));
    }
  ;

preamble
  : PREAMBLE
    ( LPARENTHESIS { setBraceStartsValue(true); } fieldValue RPARENTHESIS
    | LBRACE { setBraceStartsValue(true); } fieldValue RBRACE
    )
    {
      bool first = true;
      for (const zelbib::ValuePart& part : currentValueParts_) {
        pbf_->file()->addToPreamble(part, first);
        first = false;
      }
    }
  ;

entry
  { std::string k; }
  : t:TYPE
    ( LPARENTHESIS k=key COMA { newEntry(t, k); } fields RPARENTHESIS
    | LBRACE k=key COMA { newEntry(t, k); } fields RBRACE
    )
    {
      currentEntry_->setComment(pbf_->currentComment());
      pbf_->clearCurrentComment();
    }
  ;

fields
  : field ( COMA field )* ( COMA )?
  ;

field
  { std::string i; }
  : i=id e:EQUAL fieldValue
    {
      int l = e->getLine();
      zelbib::File* file = pbf_->file();
      bool added;
      if (file->keepsField(i)) {
        // addField leaves an existing field as it is, so a field it did not add is a repeat.
        size_t before = currentEntry_->fields().size();
        zelbib::FieldHandle h = currentEntry_->addField(i, l);
        added = currentEntry_->fields().size() != before;
        if (added)
          h.append(std::make_move_iterator(currentValueParts_.begin()),
                   std::make_move_iterator(currentValueParts_.end()), -1);
      } else {
        added = file->dropField(i, static_cast<unsigned>(l), currentValueParts_);
      }
      if (!added) {
        pbf_->issueWarning("multiple field " + i + " in " + currentEntry_->key() +
                               " -> extra ignored",
                           getFilename(), l);
      }
    }
  ;

fieldValue
  : { currentValueParts_.clear(); }
    fieldValuePart ( POUND fieldValuePart )*
  ;

fieldValuePart
  : t0:NAME { addPart(zelbib::String, zelbib::takeText(t0)); }
  | t1:STRING { addPart(zelbib::Quoted, zelbib::takeText(t1)); }
  | t2:VALUE { addPart(zelbib::Braced, zelbib::takeText(t2)); }
  | t3:NUMBER { addPart(zelbib::Number, zelbib::takeText(t3)); }
  ;

key returns [std::string v]
  : t:NAME { v = zelbib::takeText(t); }
  | s:NUMBER { v = zelbib::takeText(s); }
  ;

id returns [std::string v]
  : t:NAME { v = zelbib::takeText(t); }
  ;

{
#include <antlr/TokenStreamSelector.hpp>

#include "zelbibtex/base.h"

const zelbib::ByteClass bibcommandlexer::kBracedPlain("\n{}");
const zelbib::ByteClass bibcommandlexer::kCommentPlain("\n");
const zelbib::ByteClass bibcommandlexer::kQuotedPlain("\n\r\"\\{}");
const zelbib::ByteClass bibcommandlexer::kQuotedBracedPlain("\n\r\\{}");
const zelbib::ByteClass bibcommandlexer::kNameRest = zelbib::ByteClass::allBut(
    "'+-.0123456789:_abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
const zelbib::ByteClass bibcommandlexer::kDigits = zelbib::ByteClass::allBut("0123456789");

void bibcommandlexer::endCommand() {
  braceStartsValue_ = false;
  pbf_->selector()->pop();
}

void bibcommandlexer::enterBrace() {
  if (++braceDepth_ > zelbib::kMaxBraceDepth)
    throw zelbib::parsing_error(getFilename(), zelbib::braceDepthMessage(), getLine(),
                                getColumn());
}

void bibcommandlexer::scanBracedValue() {
  // Reads the value's nested groups in a loop, as VALUE_INTERNAL would, up to the brace that
  // closes the value or a byte outside the vocabulary (or the end), which the rule fails on. The rule recurses per
  // level, and a failure unwinds every level: a read that goes on after errors may meet the same
  // deep value once per line.
  if (inputState->guessing != 0) return;
  for (;;) {
    consumeRun(kBracedPlain);
    const int c = LA(1);
    if (c == '\n') {
      consume();
      newline();
    } else if (c == '{') {
      enterBrace();
      consume();
    } else if (c == '}') {
      if (braceDepth_ == 1) return;
      consume();
      --braceDepth_;
    } else if (c >= 3 && c <= 255) {
      consume();
    } else {
      return;
    }
  }
}

bool bibcommandlexer::continueKey() {
  // While the key is read, a name or number runs on over the bytes keys are made of in
  // practice ('/', digits first, UTF-8): every printable byte but the command's punctuation.
  if (braceStartsValue_) return false;
  for (;;) {
    int c = LA(1);
    if (c < 0x21 || c > 0xFF || c == ',' || c == '{' || c == '}' || c == '(' || c == ')' ||
        c == '=' || c == '"' || c == '#' || c == '\\' || c == '%')
      break;
    consume();
  }
  return true;
}

void bibcommandlexer::escapedQuote() {
  int line = getLine();
  int column = getColumn();
  switch (pbf_->quoteCompliance()) {
    case Strict:
      throw zelbib::parsing_error(
          getFilename(),
          "BibTeX compliance does not allow escaped double quotes (\\\") in double quoted "
          "field values (field = \"a value\"). Use braces instead (field = {a \" in value} or "
          "field=\" a {\"} in value\")",
          line, column);
    case Warning:
      pbf_->issueWarning(
          "Strict BibTeX would not accept escaped double quotes in double quoted field values",
          getFilename(), line);
      break;
    default:
      break;
  }
}
}

class bibcommandlexer extends Lexer("zelbib::FastScanner");
options {
  k = 1;
  caseSensitive = false;
  charVocabulary = '\3'..'\377';
}
{
public:
  void setParsedBibFile(ParsedBibFile* pbf) { pbf_ = pbf; }
  void setBraceStartsValue(bool b) { braceStartsValue_ = b; }

private:
  // What ends a run of plain characters in each kind of value text.
  static const zelbib::ByteClass kBracedPlain;
  static const zelbib::ByteClass kCommentPlain;
  static const zelbib::ByteClass kQuotedPlain;
  static const zelbib::ByteClass kQuotedBracedPlain;
  static const zelbib::ByteClass kNameRest;
  static const zelbib::ByteClass kDigits;

  void endCommand();
  void enterBrace();
  void scanBracedValue();
  bool continueKey();
  void escapedQuote();

  ParsedBibFile* pbf_ = nullptr;
  bool braceStartsValue_ = false;
  std::size_t braceDepth_ = 0;
}

POUND : '#' { skipBlanks(); } ;

LPARENTHESIS : '(' { skipBlanks(); } ;

RPARENTHESIS : ')' { endCommand(); } ;

RBRACE : '}' { endCommand(); } ;

COMA : ',' { skipBlanks(); } ;

EQUAL : '=' { skipBlanks(); } ;

NAME
  : 'a'..'z'
    ( ( '\'' | '+' | '-' | '.' | '0'..'9' | ':' | '_' | 'a'..'z' ) { consumeRun(kNameRest); } )*
    {
      continueKey();
      skipBlanks();
    }
  ;

NUMBER
  : ( '0'..'9' { consumeRun(kDigits); } )+
    {
      if (continueKey()) $setType(NAME);
      skipBlanks();
    }
  ;

protected ESC
  : '\\' ( ~('\n' | '"') | '"' { escapedQuote(); } )
  ;

protected ESC_WITH_QUOTE
  : '\\' ( ~('\n' | '"') | '"' )
  ;

protected STRING_INTERNAL_WITH_QUOTES
  : ( ( '\\' ~'\n' ) => ESC_WITH_QUOTE
    | ( '\r' | '\\' '\n' | '\n' ) { newline(); }
    | ~('\n' | '\r' | '\\' | '{' | '}') { consumeRun(kQuotedBracedPlain); }
    | { enterBrace(); } '{' STRING_INTERNAL_WITH_QUOTES '}' { --braceDepth_; }
    )*
  ;

protected STRING_INTERNAL
  : ( ( '\\' ~'\n' ) => ESC
    | ( '\r' | '\\' '\n' | '\n' ) { newline(); }
    | ~('\n' | '\r' | '"' | '\\' | '{' | '}') { consumeRun(kQuotedPlain); }
    | { enterBrace(); } '{' STRING_INTERNAL_WITH_QUOTES '}' { --braceDepth_; }
    )*
  ;

STRING
  : '"'! { braceDepth_ = 0; } STRING_INTERNAL '"'!
    {
      if (_createToken) _token = tokenFrom(STRING, _begin);
      skipBlanks();
    }
  ;

protected LBRACE : '{' ;

protected VALUE_INTERNAL
  : ( '\n' { newline(); }
    | { enterBrace(); } '{' VALUE_INTERNAL '}' { --braceDepth_; }
    | ~('\n' | '{' | '}') { consumeRun(kBracedPlain); }
    )*
  ;

protected VALUE
  : { braceDepth_ = 0; enterBrace(); } '{' { scanBracedValue(); } VALUE_INTERNAL '}'
  ;

LBRACE_OR_VALUE
  : { braceStartsValue_ }? VALUE
    {
      // The token's text is the value without its outer braces (_begin: where it starts).
      text.erase(text.size() - 1);
      $setType(VALUE);
      if (_createToken) _token = tokenFrom(VALUE, _begin + 1);
      skipBlanks();
    }
  | LBRACE
    {
      $setType(LBRACE);
      skipBlanks();
    }
  ;

// Between the tokens of a command, '%' starts a comment to the end of the line, which reads as
// a blank: hand-edited files comment out fields this way.
WS
  : ( ' ' | '\t' | ( '\n' | "\r\n" ) { newline(); }
    | '%' ( ~'\n' { consumeRun(kCommentPlain); } )*
    )
    {
      skipBlanks();
      $setType(antlr::Token::SKIP);
    }
  ;

protected TYPE
  : '@'! ( 'a'..'z' )+
  ;

protected STRINGDEF
  : "@string"
  ;

protected PREAMBLE
  : "@preamble"
  ;

STRINGDEF_OR_PREAMBLE_OR_TYPE
  : ( { lookingAt("@string") }? STRINGDEF { $setType(STRINGDEF); }
    | { lookingAt("@preamble") }? PREAMBLE { $setType(PREAMBLE); }
    | TYPE { $setType(TYPE); }
    )
    { skipBlanks(); }
  ;
