#include "bibtex/bib_reader.h"
