#pragma once

#include <string>

// The batch tool's processes running on this machine at once. Each holds one place, an
// exclusive lock on one of a fixed number of files in a folder of this user's; a process
// that ends, however it ends, gives its place back. Processes side by side can then split
// the cores instead of each starting a full team, which on a machine they fill costs
// more than one thread each. Other programs hold no place, so beside them a lone run
// still uses every core.
class BatchPeers
{
public:
    static constexpr int Places = 64;

    // Takes a place in `folder`, made owner-only when missing. A folder that is not a
    // directory of this user's that only they can write is not used: no place is taken.
    explicit BatchPeers(std::string folder = DefaultFolder());
    ~BatchPeers();
    BatchPeers(const BatchPeers&) = delete;
    BatchPeers& operator=(const BatchPeers&) = delete;

    bool Present() const { return place >= 0; }
    // The processes holding a place, this one included; 1 without a usable folder.
    int Count() const;
    // The workers each of them gets from `workers`: an even share, at least 1.
    int Share(int workers) const;

    // $XDG_RUNTIME_DIR/vantor-workers, else /tmp/vantor-workers-<uid>.
    static std::string DefaultFolder();

private:
    static constexpr int Held = -1;
    static constexpr int Unusable = -2;
    std::string PlacePath(int k) const;
    // The open descriptor of place k when it was free and is now locked; Held when
    // another process holds it, Unusable when it cannot be opened or locked.
    int Lock(int k) const;

    std::string folder;
    int place = -1;
    int descriptor = -1;
    bool full = false;
};
