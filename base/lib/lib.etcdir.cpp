#include "base/base.h"

const char *tqEtcDir_ = TQ_ETC_DIR;
