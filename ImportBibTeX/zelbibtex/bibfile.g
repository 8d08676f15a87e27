// File-level grammar: free text between commands is comment, an '@' hands over to the command
// lexer and parser, and the word @comment is itself comment text.
header "post_include_hpp" {
#include "zelbibtex/fastparser.h"
#include "zelbibtex/fastscanner.h"
#include "zelbibtex/parsedbibfile.h"
}

header "post_include_cpp" {
#include "bibcommandparser.hpp"
#include "zelbibtex/file.h"
#include <antlr/TokenStreamSelector.hpp>
}

options {
  language = "Cpp";
}

class bibfileparser extends Parser("zelbib::FastParser");
options {
  k = 1;
  buildAST = false;
  defaultErrorHandler = false;
}
{
public:
  void setParsedBibFile(ParsedBibFile* pbf) { pbf_ = pbf; }

private:
  ParsedBibFile* pbf_ = nullptr;
}

parse
  : ( comment | bibcommand )* EOF
    {
      pbf_->file()->setComment(pbf_->currentComment());
      pbf_->clearCurrentComment();
    }
  ;

comment
  : c:COMMENT { pbf_->addToCurrentComment(c->getText()); }
  ;

bibcommand
  : ARROBAS
    {
      // Shares this parser's token buffer, so the command's tokens are read once.
      bibcommandparser command(getInputState());
      command.setParsedBibFile(pbf_);
      command.parse();
      pbf_->commandEnds();
    }
  ;

{
const zelbib::ByteClass bibfilelexer::kPlain("\n@%");
const zelbib::ByteClass bibfilelexer::kLine("\n");
}

// Every byte between commands is comment text, control bytes too, as BibTeX takes it.
class bibfilelexer extends Lexer("zelbib::FastScanner");
options {
  k = 1;
  caseSensitive = false;
  charVocabulary = '\0'..'\377';
}
{
public:
  void setParsedBibFile(ParsedBibFile* pbf) { pbf_ = pbf; }

private:
  // What ends a run of plain comment text.
  static const zelbib::ByteClass kPlain;
  static const zelbib::ByteClass kLine;

  ParsedBibFile* pbf_ = nullptr;
}

// A '%' makes the rest of its line comment text, an '@' there too: a commented-out entry is
// no entry.
COMMENT
  : ( ~('\n' | '@' | '%') { consumeRun(kPlain); }
    | '%' ( options { greedy = true; } : ~'\n' { consumeRun(kLine); } )*
    | '\n' { newline(); }
    )+
  ;

protected ARROBAS
  : '@' { pbf_->selector()->push("cmnd"); }
  ;

protected ARROBASCOMMENT
  : "@comment"
  ;

ARROBAS_OR_COMMENT
  { unsigned int m = mark(); }
  : ( { lookingAt("@comment") }? ARROBASCOMMENT
      {
        commit();
        $setType(COMMENT);
      }
    | ARROBAS
      {
        // The command lexer reads the command from its '@'.
        rewind(m);
        pbf_->commandStarts(inputOffset());
        $setType(ARROBAS);
      }
    )
  ;
