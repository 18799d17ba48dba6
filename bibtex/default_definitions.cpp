#include "bibtex/default_definitions.h"
