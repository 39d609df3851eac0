// Byte helpers the parts of the independent codec share.
#pragma once

#include <cstddef>
#include <string>

namespace vorn::indep {

inline const unsigned char *ucp(const std::string &s, size_t off = 0)
{
    return reinterpret_cast<const unsigned char *>(s.data()) + off;
}

} // namespace vorn::indep
