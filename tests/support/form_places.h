#pragma once

// Where an operator clicks in the window: the middles of the port field and of the
// repair button, in the client area's coordinates, as the form places them.
namespace support {

struct Place {
  int x = 0, y = 0;
};

inline constexpr Place kPortField{252 + 61 / 2, 35 + 21 / 2};
inline constexpr Place kRepairButton{344 + 75 / 2, 32 + 25 / 2};

}  // namespace support
