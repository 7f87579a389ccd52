#pragma once

#include <lv2/urid/urid.h>

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

// URIDs for the plug-in. Locked because a plug-in may map from its own threads.
class UridMap
{
public:
    UridMap()
    {
        map.handle = this;
        map.map = [] (LV2_URID_Map_Handle handle, const char* uri) {
            return static_cast<UridMap*> (handle)->toUrid (uri);
        };

        unmap.handle = this;
        unmap.unmap = [] (LV2_URID_Unmap_Handle handle, LV2_URID urid) {
            return static_cast<UridMap*> (handle)->toUri (urid);
        };
    }

    LV2_URID toUrid (const char* uri)
    {
        if (uri == nullptr)
            return 0;

        const std::lock_guard<std::mutex> lock (mutex);
        const auto found = ids.find (uri);
        if (found != ids.end())
            return found->second;

        // A deque would do too; unique_ptr keeps each string's address for unmap.
        uris.push_back (std::make_unique<std::string> (uri));
        const auto id = (LV2_URID) uris.size();   // 0 means "no URID", so ids start at 1
        ids.emplace (*uris.back(), id);
        return id;
    }

    const char* toUri (LV2_URID urid)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return urid >= 1 && urid <= uris.size() ? uris[urid - 1]->c_str() : nullptr;
    }

    LV2_URID_Map map {};
    LV2_URID_Unmap unmap {};

private:
    std::mutex mutex;
    std::unordered_map<std::string, LV2_URID> ids;
    std::vector<std::unique_ptr<std::string>> uris;
};
