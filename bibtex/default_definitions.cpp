/*
 * Holds the built-in entry type definitions as one constant text and exposes it as a view. Each
 * entry gives a type name, a label and then fields with a kind letter:
 * "@misc{Miscellaneous,author=O" starts type misc, labelled Miscellaneous, with field author of
 * kind O. The adjacent literals join into one string with nothing between them, so a line can be
 * added without a separator.
 */
#include "bibtex/default_definitions.h"

namespace {

// One entry per entry type, in type order, with no white space between them.
constexpr char kText[] =
    "@article{Article,author=R,title=R,journal=R,year=R,month=O,volume=O,number=O,pages=R,note=O,abstract=I,key=F,crossref=F,annote=I}"
    "@book{Book,author=R,title=R,publisher=R,year=R,volume=O,editor=O,address=O,series=O,edition=O,month=O,note=O,abstract=I,key=F,crossref=F,annote=I}"
    "@misc{Miscellaneous,author=O,title=O,note=O,year=O,month=O,howpublished=O,abstract=I,key=F,crossref=F,annote=I}"
    "@proceedings{Proceedings,editor=O,title=R,publisher=O,year=R,month=O,organization=O,address=O,note=O,abstract=I,key=F,crossref=F,annote=I}"
    "@inbook{InBook,author=R,title=R,chapter=R,year=R,month=O,publisher=R,pages=R,volume=O,series=O,edition=O,address=O,note=O,key=F,crossref=F,annote=I}"
    "@inproceedings{InProceedings,author=R,title=R,booktitle=R,year=R,month=O,publisher=O,address=O,editor=O,pages=O,organization=O,note=O,abstract=I,key=F,crossref=F,annote=I}"
    "@conference{Conference,author=R,title=R,booktitle=R,year=R,month=O,publisher=O,address=O,editor=O,pages=O,organization=O,note=O,abstract=I,key=F,crossref=F,annote=I}"
    "@incollection{InCollection,author=R,title=R,booktitle=R,year=R,month=O,publisher=R,address=O,editor=O,chapter=O,pages=O,note=O,abstract=I,key=F,crossref=F,annote=I}"
    "@unpublished{Unpublished,author=R,title=R,note=R,year=O,month=O,abstract=I,key=F,crossref=F,annote=I}"
    "@booklet{Booklet,author=O,title=R,howpublished=O,year=O,month=O,note=O,address=O,abstract=I,key=F,crossref=F,annote=I}"
    "@mastersthesis{MastersThesis,author=R,title=R,school=R,year=R,month=O,note=O,address=O,type=O,abstract=I,key=F,crossref=F,annote=I}"
    "@phdthesis{PhDThesis,author=R,title=R,school=R,year=R,month=O,note=O,address=O,type=O,abstract=I,key=F,crossref=F,annote=I}"
    "@techreport{TechnicalReport,author=R,title=R,institution=R,year=R,month=O,type=O,address=O,number=O,note=O,abstract=I,key=F,crossref=F,annote=I}"
    "@manual{Manual,author=O,title=R,organization=O,year=O,month=O,edition=O,address=O,note=O,abstract=I,key=F,crossref=F,annote=I}";

// The array also holds a closing null, hence the minus 1. An edit that changes the length stops
// the build until the number is updated, while swapping one kind letter for another passes
// unnoticed.
static_assert(sizeof(kText) - 1 == 1915, "the default definitions text has 1915 characters");

}  // namespace

// The length is given explicitly, so the view ends before the null. It points into static storage
// and stays valid for the whole run. The extern declaration in the header gives this const
// external linkage; without it the name would be local to this source.
const std::string_view kDefaultDefinitions{kText, sizeof(kText) - 1};
