// The fontconfig lookup that the Linux program and its launcher both choose faces with.
#pragma once

#include <string>

#include <fontconfig/fontconfig.h>

namespace fltkapp {

// The first family fontconfig lists for `pattern`, or an empty string.
inline std::string firstFamily(const char* pattern)
{
    std::string family;
    FcPattern* query = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    FcObjectSet* fields = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* found = query && fields ? FcFontList(nullptr, query, fields) : nullptr;
    FcChar8* name = nullptr;
    if (found && found->nfont > 0 &&
        FcPatternGetString(found->fonts[0], FC_FAMILY, 0, &name) == FcResultMatch)
        family = reinterpret_cast<const char*>(name);
    if (found) FcFontSetDestroy(found);
    if (fields) FcObjectSetDestroy(fields);
    if (query) FcPatternDestroy(query);
    return family;
}

}  // namespace fltkapp
