// The atlas reader: any text either fails with a reason or gives pages and regions whose
// texture coordinates can be taken, with the texture hooks called once per page.
#include "SpineAtlas.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    int created = 0, disposed = 0;
    SpineHost host;
    host.createTexture = [&](SpineAtlasPage&, const std::string&) { ++created; };
    host.disposeTexture = [&](SpineAtlasPage&) { ++disposed; };
    std::string error;
    size_t pages = 0;
    {
        const auto atlas = SpineAtlas::FromText(
            std::string(reinterpret_cast<const char*>(bytes), size), "dir", host, error);
        if (!atlas)
        {
            if (error.empty() || created != 0)
                std::abort();
            return 0;
        }
        pages = atlas->Pages().size();
        for (const SpineAtlasRegion& r : atlas->Regions())
        {
            if (r.page < 0 || static_cast<size_t>(r.page) >= pages || !atlas->FindRegion(r.name))
                std::abort();
            const SpineAtlasPage& page = atlas->Pages()[static_cast<size_t>(r.page)];
            float u = 0, v = 0;
            r.PageUV(0.5f, 0.5f, page.width, page.height, u, v);
        }
    }
    if (static_cast<size_t>(created) != pages || disposed != created)
        std::abort();
    return 0;
}
