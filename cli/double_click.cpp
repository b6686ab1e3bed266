#include "double_click.h"

namespace cli {

bool ExplainsInsteadOfRepairing(bool has_console_of_its_own, int argument_count) {
  return has_console_of_its_own && argument_count == 0;
}

}  // namespace cli
