#include "app/litmark_app.h"
