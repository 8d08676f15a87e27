// The value grammar: field text into words of letters, commands and nested groups.
header "pre_include_hpp" {
#include <memory>
#include <string>
#include <vector>

#include "zelbibtex/value.h"
}

options {
  language = "Cpp";
}

class valueparser extends Parser;
options {
  k = 2;
  buildAST = false;
  defaultErrorHandler = false;
}
tokens {
  WS; LETTER; LBRACE; RBRACE; TOKEN;
}
{
 public:
  void setText(zelbib::Text* t);
  void setSplitWord(const std::string& s);

 private:
  void openGroup(zelbib::PseudoLetter* g, const antlr::RefToken& brace);
  void split(std::unique_ptr<zelbib::Word> w);

  std::vector<zelbib::Text*> textStack_;
  zelbib::Text splitText_;
  zelbib::Word* splitWord_ = nullptr;
  // The raw renderings of the split word's letters, compared against each word's letters.
  std::vector<std::string> splitRaw_;
}

parse
  : ( text )? EOF
  ;

text
  : ( WS )? word ( WS ( word )? )*
  ;

word
{
  std::unique_ptr<zelbib::Word> w(new zelbib::Word);
  zelbib::Letter* l = nullptr;
}
  : ( l = letter { w->add(l); } )+
    { split(std::move(w)); }
  ;

letter returns [zelbib::Letter* l = nullptr]
{
  std::unique_ptr<zelbib::PseudoLetter> g;
}
  : c:LETTER { l = new zelbib::SingleLetter(c->getText()[0]); }
  | t:TOKEN { l = new zelbib::TokenLetter(t->getText()); }
  | b:LBRACE { g.reset(new zelbib::PseudoLetter); openGroup(g.get(), b); }
    text
    { textStack_.pop_back(); }
    RBRACE { l = g.release(); }
  | LBRACE RBRACE { l = new zelbib::PseudoLetter; }
  ;

class valuelexer extends Lexer;
options {
  k = 2;
  caseSensitive = false;
  charVocabulary = '\3'..'\377';
  testLiterals = false;
}

LBRACE
  : '{'
  ;

RBRACE
  : '}'
  ;

// A command symbol is any letter character but an ASCII letter or digit.
TOKEN
  : '\\'!
    ( ( 'a'..'z' | '0'..'9' )+
    | '\3'..'\10' | '\13' | '\14' | '\16'..'\37' | '!'..'/' | ':'..'@' | '['..'`' | '|'
    | '~'..'\377'
    )
  ;

LETTER
  : ~( ' ' | '\t' | '\n' | '\r' | '{' | '}' )
  ;

WS
  : ( ' ' | '\t' | ( '\n' | "\r\n" ) { newline(); } )+
  ;
