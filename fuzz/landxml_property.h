#pragma once
// What the LandXML reader must do with any bytes at all, checked by its fuzz target
// and, on the files it found, by the LandXML tests.
#include <string>
#include <string_view>

namespace cheheng::exchange {

// Reads `bytes` as a LandXML file and says what is wrong; empty when nothing is.
// The file is refused as a whole (with no alignment) or read; each alignment is
// taken whole or refused, never both or neither; every diagnostic names the file,
// says something and is UTF-8. An alignment taken builds its route, which is
// written as LandXML and read back to the same key points (within 1 mm, or a
// millionth of the coordinates' size beyond a kilometre).
std::string landXmlFault(std::string_view bytes);

} // namespace cheheng::exchange
