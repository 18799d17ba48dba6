#include "app/litmark_doc.h"
