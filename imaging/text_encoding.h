#pragma once

// The two text encodings that old files of this kind come in: UTF-8, and Windows-1252 where the
// bytes are not valid UTF-8. Qt-free, so the metafile reader shares it with the editors.

#include <cstddef>

namespace imaging {

// Whether size bytes at data are well-formed UTF-8: no overlong forms, no surrogates, nothing past
// U+10FFFF and no sequence cut off at the end.
bool IsValidUtf8(const void* data, std::size_t size);

// The character a Windows-1252 byte stands for. The five bytes the code page leaves unassigned
// stand for the C1 control of the same number, as web browsers read them, so every byte comes back
// as the byte it was.
char16_t Windows1252Char(unsigned char byte);

// The Windows-1252 byte of c, or -1 when the code page has none for it.
int Windows1252Byte(char32_t c);

}  // namespace imaging
