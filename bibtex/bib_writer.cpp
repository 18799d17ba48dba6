#include "bibtex/bib_writer.h"
