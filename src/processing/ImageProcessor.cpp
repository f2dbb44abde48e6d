#include "ImageProcessor.h"

#include "AOGenerator.h"
#include "AnisotropyGenerator.h"
#include "DepthEditor.h"
#include "DepthGenerator.h"
#include "DiffuseMask.h"
#include "HeapPolicy.h"
#include "MathFunctions.h"
#include "NormalGenerator.h"
#include "PaletteGenerator.h"
#include "ParallelWork.h"

#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <mutex>
#include <new>
#include <numeric>
#include <sstream>

namespace
{
// The blank matches what a missing map should mean to a reader: a flat normal, full white for
// colour and occlusion, and black for the remaining types.
std::string BlankFileFor(ImageType type)
{
    switch (type)
    {
    case ImageType::Normal:
        return "NormalBlue.png";
    case ImageType::Diffuse:
    case ImageType::Specular:
    case ImageType::AO:
        return "White.png";
    default:
        return "Black.png";
    }
}

// Blank textures never change while the program runs: each is read from disk once per
// process, and every slot that needs one gets its own copy.
std::unique_ptr<Image> BlankImage(const std::string& path)
{
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<const Image>> cache;
    // Held through the disk read as well, so two threads asking for the same blank cannot both
    // read it or change the map at once.
    const std::lock_guard<std::mutex> lock(mutex);
    std::unique_ptr<const Image>& cached = cache[path];
    if (!cached)
    {
        auto read = std::make_unique<Image>(path);
        if (read->IsEmpty())
            return read; // tried again next time, so a later fix of the install is seen
        cached = std::move(read);
    }
    // A copy, because callers may change their image (the palette slot switches its vertical wrap
    // off) and the cached one is shared.
    return std::make_unique<Image>(*cached);
}

template <typename T> void ZeroFill(std::vector<T>& buffer, const T& zero)
{
    const long long count = static_cast<long long>(buffer.size());
    T* data = buffer.data();
#pragma omp parallel for schedule(static) if (WorthThreads(count))
    for (long long i = 0; i < count; ++i)
        data[i] = zero;
}

// Stream formatting keeps six significant digits, so a small factor such as 0.00000125 prints as
// 1.25e-06, where std::to_string would give 0.000001.
std::string Formatted(float value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}
} // namespace

ImageProcessor::ImageProcessor(MessageBoxFunction messageBox, std::string resourcePath,
                               LogOutput* log)
    : resourcePath(std::move(resourcePath)), log(log), messageBox(std::move(messageBox))
{
}

ImageProcessor::~ImageProcessor()
{
    // The editor holds a pointer to depthPyramid and a callback on this object, so it goes first,
    // while both are still whole.
    depthEditor.reset();
}

void ImageProcessor::Log(const std::string& text) const
{
    if (log)
        log->AppendText(text);
}

// Falls back to std::cout without a log, so progress lines can be written without a null check.
std::ostream& ImageProcessor::Console() const
{
    return log ? log->Console() : std::cout;
}

// Without a message box function the message is dropped; callers that need a trace in that case
// write to the log themselves.
void ImageProcessor::Tell(const std::string& message, const std::string& title) const
{
    if (messageBox)
        messageBox(message, title);
}

// Takes ownership and destroys the slot's former image, so raw pointers from GetImage for this
// type go stale here. It touches neither the working size nor the depth editor, which lets the
// editor's own callback store a new Depth image while the editor is running.
void ImageProcessor::StoreImage(ImageType type, std::unique_ptr<Image> image)
{
    images[Slot(type)] = std::move(image);
    loaded[Slot(type)] = true;
}

// Hands the image to the caller and puts a blank in its place, so the slot is not left null for
// later readers. Taking the Depth image also ends depth editing, through LoadDefaultImage.
std::unique_ptr<Image> ImageProcessor::TakeImage(ImageType type)
{
    std::unique_ptr<Image> image = std::move(images[Slot(type)]);
    LoadDefaultImage(type);
    return image;
}

// Replaces one slot from a file, or with a blank if the file cannot be used. The old image is held
// aside until the new one and its buffers are in place, at the price of both being in memory for
// that time.
void ImageProcessor::LoadImageByName(ImageType type, const std::string& path, bool flipNormalY)
{
    // Decoded before the slot is touched: if this throws, nothing has changed yet and no rollback
    // is needed.
    auto image = std::make_unique<Image>(path);
    // Working buffers that cannot be had for the new image leave the slot as it was.
    std::unique_ptr<Image> previous = std::move(images[Slot(type)]);
    const bool wasLoaded = loaded[Slot(type)];
    try
    {
        PlaceLoadedImage(type, path, std::move(image), flipNormalY);
    }
    catch (const std::bad_alloc&)
    {
        images[Slot(type)] = std::move(previous);
        loaded[Slot(type)] = wasLoaded;
        // The working size may already follow the failed image, so it is worked out again from the
        // restored slots.
        ComputeBestDimensions();
        throw;
    }
}

ImageProcessor::MemberReadings ImageProcessor::WholeMembers()
{
    MemberReadings readings;
    readings.fill(MemberReading::Whole);
    return readings;
}

void ImageProcessor::LoadImagesByName(const std::vector<std::string>& paths, bool flipNormalY,
                                      const MemberReadings& readings)
{
    loadProblems.clear();
    readable.fill(false);
    const int count = std::min(static_cast<int>(paths.size()), ImageTypeCount);
    auto readingOf = [&readings](int i) { return readings[Level(i)]; };
    // From the headers: how well a file compresses says little about its decoding time.
    std::int64_t pixels = 0;
    std::vector<std::int64_t> work(Level(count), 0);
    for (int i = 0; i < count; ++i)
    {
        if (readingOf(i) == MemberReading::Skip ||
            !QFileInfo::exists(QString::fromUtf8(paths[Level(i)].c_str())))
            continue;
        int bytesPerPixel = 4;
        const QSize size = Image::FileSize(paths[Level(i)], &bytesPerPixel);
        if (size.isValid())
            pixels += static_cast<std::int64_t>(size.width()) * size.height();
        work[Level(i)] = static_cast<std::int64_t>(size.width()) * size.height() * bytesPerPixel;
    }
    // The decoded members are held to the buffer cap too: a set that cannot be decoded is
    // refused whole, never loaded with members left empty.
    for (std::int64_t bytes : work)
        if (bufferLimit > 0 && bytes > bufferLimit)
            throw std::bad_alloc();
    // The longest decodes start first: a colour file takes several times a grey one, and
    // started last it would run alone after the others.
    std::vector<int> order(Level(count));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&work](int a, int b) { return work[Level(a)] > work[Level(b)]; });

    // Decoding one file cannot be split, so the files go side by side; their planes are
    // then built one image at a time with every thread. A member of which one channel
    // is used keeps only that, dropped from the whole picture as soon as it is decoded.
    std::vector<QImage> decoded(Level(count));
    std::vector<std::string> errors(Level(count));
    std::vector<char> checked(Level(count), 0);
    bool outOfMemory = false;
#pragma omp parallel for schedule(dynamic, 1) if (WorthThreads(pixels))
    for (int job = 0; job < count; ++job)
    {
        const int i = order[Level(job)];
        const std::string& path = paths[Level(i)];
        // An exception may not leave a parallel region: a failed decode is carried out.
        try
        {
            switch (readingOf(i))
            {
            case MemberReading::Skip:
                break;
            case MemberReading::Check:
                if (!path.empty())
                    checked[Level(i)] = Image::Check(path, errors[Level(i)]);
                break;
            case MemberReading::Red:
                decoded[Level(i)] = Image::RedPlaneOf(Image::Decode(path, errors[Level(i)]));
                break;
            case MemberReading::Alpha:
                decoded[Level(i)] = Image::AlphaPlaneOf(Image::Decode(path, errors[Level(i)]));
                break;
            case MemberReading::Whole:
                decoded[Level(i)] = Image::Decode(path, errors[Level(i)]);
                break;
            }
        }
        catch (const std::bad_alloc&)
        {
#pragma omp atomic write
            outOfMemory = true;
        }
    }
    if (outOfMemory)
        throw std::bad_alloc();

    for (int i = 0; i < count; ++i)
    {
        const MemberReading reading = readingOf(i);
        const ImageType type = ImageTypeFromIndex(i);
        std::unique_ptr<Image> image;
        if (reading == MemberReading::Alpha && !decoded[Level(i)].isNull())
            image = std::make_unique<Image>(decoded[Level(i)], decoded[Level(i)]);
        else if (reading == MemberReading::Skip || checked[Level(i)])
            image = std::make_unique<Image>(QImage(), std::string());
        else
            image = std::make_unique<Image>(decoded[Level(i)], errors[Level(i)]);
        decoded[Level(i)] = QImage();
        // What was only checked (or skipped) leaves the slot blank; a checked file that
        // would not read is told of as a whole read tells of it.
        const bool unused = reading == MemberReading::Skip || checked[Level(i)];
        PlaceLoadedImage(type, unused ? std::string() : paths[Level(i)], std::move(image),
                         flipNormalY);
        readable[Level(i)] = IsLoaded(type) || checked[Level(i)];
    }
}

void ImageProcessor::PlaceLoadedImage(ImageType type, const std::string& path,
                                      std::unique_ptr<Image> image, bool flipNormalY)
{
    if (image->IsEmpty())
    {
        // A missing member is normal; a name that is there but cannot be used (a broken
        // file, a folder, a link to nothing) is worth a line and a note for the user.
        std::error_code ignored;
        if (std::filesystem::exists(
                std::filesystem::symlink_status(std::filesystem::u8path(path), ignored)))
        {
            Log("Couldn't read " + path + ": " + image->LoadError() + ".");
            loadProblems.push_back(path + ": " + image->LoadError());
        }
        LoadDefaultImage(type);
    }
    else
    {
        StoreImage(type, std::move(image));
    }
    if (type == ImageType::Palette)
        GetImage(type)->SetVerticalWrap(false);
    if (type == ImageType::Depth && IsLoaded(type))
    {
        // A depth map read from a file is new work: the old one's edits do not apply.
        ClearDepthEditor();
        depthEdited = handEdited = false;
        PopulateDepthArrayFromMap();
    }
    if (type == ImageType::Normal && IsLoaded(type))
        PopulateNormalArrayFromMap(flipNormalY);
    ComputeBestDimensions();
}

void ImageProcessor::LoadDefaultImage(ImageType type)
{
    const std::string path = resourcePath + "BlankTextures" + "/" + BlankFileFor(type);
    auto blank = BlankImage(path);
    if (blank->IsEmpty())
    {
        Tell("Error! Couldn't find one of the default (blank) textures.", "Default map not found!");
        // Something every later user can take without failing: a 1 x 1 opaque black.
        blank = std::make_unique<Image>(1, 1);
        blank->SetPixel(0, 0, Colour(0, 0, 0, 1));
    }
    images[Slot(type)] = std::move(blank);
    loaded[Slot(type)] = false;
    // Edits of a depth map that is gone have nothing left to edit.
    if (type == ImageType::Depth)
    {
        ClearDepthEditor();
        depthEdited = handEdited = false;
    }
}

void ImageProcessor::ComputeBestDimensions()
{
    // A set with only its picture works at the picture's size.
    static const ImageType order[] = {ImageType::Normal, ImageType::Left, ImageType::Right,
                                      ImageType::Depth,  ImageType::AO,   ImageType::Diffuse};
    for (ImageType type : order)
    {
        if (IsLoaded(type) && GetImage(type))
        {
            width = GetImage(type)->Width();
            height = GetImage(type)->Height();
            return;
        }
    }
    width = 0;
    height = 0;
}

void ImageProcessor::ComputeMipCount()
{
    if (width == 0 || height == 0)
    {
        mipCount = 0;
    }
    else
    {
        mipCount = 1;
        // Halves only while both sides are even, so each level is exactly half the one before. 12
        // x 8 gives 6 x 4 and 3 x 2, three levels in all, and 4096 x 4096 gives thirteen; a size
        // with an odd side has just one.
        for (int w = width, h = height; w % 2 == 0 && h % 2 == 0; w /= 2, h /= 2)
            ++mipCount;
    }
    Console() << "Mip count calculated at " << mipCount << std::endl;
}

void ImageProcessor::ClearMemory()
{
    if (!buffersAllocated)
        return;
    Console() << "Clearing memory" << std::endl;
    ReleaseBuffers();
}

void ImageProcessor::ReleaseBuffers()
{
    depthHoldsResult = false;
    draftBase.Release();
    normalLevels.clear();
    normalLevels.shrink_to_fit();
    depthPyramid.Release();
    anisotropyBuffer.clear();
    anisotropyBuffer.shrink_to_fit();
    buffersAllocated = false;
    allocatedLevels = 0;
    allocatedWidth = 0;
    allocatedHeight = 0;
}

// Frees the normal levels while the depth pyramid and buffersAllocated stay, so GetDepthAt still
// answers. Another depth run needs normals to be loaded or generated again first.
void ImageProcessor::ReleaseNormals()
{
    // The depth level stays readable; new normals allocate afresh (see
    // BuffersFitWorkingSize).
    std::size_t freed = 0;
    // Capacity rather than size, since that is the memory given up; ReturnFreePages acts only from
    // 32 MB upwards.
    for (const auto& level : normalLevels)
        freed += level.capacity() * sizeof(Vector3D);
    std::vector<std::vector<Vector3D>>().swap(normalLevels);
    HeapPolicy::ReturnFreePages(freed);
}

// The normal level count is compared separately because ReleaseNormals empties the levels without
// resetting the allocated sizes. Without that check, InitialiseMemory would keep a set that has no
// level 0 to write to.
bool ImageProcessor::BuffersFitWorkingSize() const
{
    return buffersAllocated && allocatedLevels == mipCount && allocatedWidth == width &&
           allocatedHeight == height && NormalLevelCount() == allocatedLevels;
}

// Bytes for one normal and one depth value per pixel, summed over the mip levels of the current
// working size.
std::int64_t ImageProcessor::BufferBytes() const
{
    std::int64_t bytes = 0;
    for (int level = 0; level < mipCount; ++level)
        bytes += static_cast<std::int64_t>(LevelWidth(level)) * LevelHeight(level) *
                 static_cast<std::int64_t>(sizeof(Vector3D) + sizeof(float));
    return bytes;
}

// What InitialiseMemory will really allocate: with lean buffers that is level 0 of the normals
// alone, as the mips and the depth pyramid wait for MakeDepthBuffers.
std::int64_t ImageProcessor::LeanAwareBufferBytes() const
{
    if (!leanBuffers)
        return BufferBytes();
    return static_cast<std::int64_t>(LevelWidth(0)) * LevelHeight(0) *
           static_cast<std::int64_t>(sizeof(Vector3D));
}

void ImageProcessor::InitialiseMemory()
{
    depthLevelHoldsMap = false;
    if (BuffersFitWorkingSize())
    {
        KeepDepthResultForDrafts();
        // Same working size: kept, and cleared to exactly what new ones would hold.
        Console() << "Clearing memory" << std::endl;
        Console() << "initialing memory." << std::endl;
        for (auto& level : normalLevels)
            ZeroFill(level, Vector3D(0, 0, 0));
        for (int level = 0; level < depthPyramid.LevelCount(); ++level)
            ZeroFill(depthPyramid.Level(level), 0.0f);
        std::vector<Vector2D>().swap(anisotropyBuffer);
        return;
    }
    depthHoldsResult = false;
    if (buffersAllocated)
        ClearMemory();
    Console() << "initialing memory." << std::endl;
    if (bufferLimit > 0 && BufferBytes() > bufferLimit)
        throw std::bad_alloc();
    // Built aside and moved in, so a failed allocation leaves no half-made pyramid. The
    // flow buffer is made by anisotropy generation, the only thing that needs it.
    std::vector<std::vector<Vector3D>> normals(Level(mipCount));
    DepthPyramid depths;
    // Fresh pages, faulted in one at a time by the thread that first touches them, cost
    // more than filling them: they are faulted in side by side first, then the buffers are
    // taken from them here.
    HeapPolicy::FaultInAhead(static_cast<std::size_t>(LeanAwareBufferBytes()));
    for (int level = 0; level < mipCount; ++level)
        if (level == 0 || !leanBuffers) // only depth reads the mips
            normals[Level(level)].assign(static_cast<std::size_t>(LevelWidth(level)) *
                                             LevelHeight(level),
                                         Vector3D(0, 0, 0));
    if (!leanBuffers)
        depths.Allocate(width, height, mipCount);
    normalLevels = std::move(normals);
    depthPyramid = std::move(depths);
    std::vector<Vector2D>().swap(anisotropyBuffer);
    buffersAllocated = true;
    allocatedLevels = mipCount;
    allocatedWidth = width;
    allocatedHeight = height;
    ++bufferAllocations;
}

// The order matters: the mip count comes from the working size, and the buffers are sized from
// both.
void ImageProcessor::InitialiseArrays()
{
    ComputeBestDimensions();
    ComputeMipCount();
    InitialiseMemory();
}

// Rebuilds the normal levels from the loaded Normal image, with y negated on request. Normal comes
// first in ComputeBestDimensions, so the working size is this image's own size and pixels and
// level 0 match index for index.
void ImageProcessor::PopulateNormalArrayFromMap(bool flipY)
{
    if (!IsLoaded(ImageType::Normal))
        return;
    Log("Populating normal array from image...");
    InitialiseArrays();
    if (mipCount > 0)
    {
        const std::vector<Colour> pixels = GetImage(ImageType::Normal)->ReadPixels();
        std::vector<Vector3D>& level0 = NormalLevel(0);
        const long long count = static_cast<long long>(level0.size());
#pragma omp parallel for schedule(static) if (WorthThreads(count))
        for (long long n = 0; n < count; ++n)
        {
            const std::size_t i = static_cast<std::size_t>(n);
            Vector3D v = pixels[i].GetAsNormal();
            if (flipY)
                v.y = -v.y;
            level0[i] = v;
        }
        CalculateNormalMips();
    }
    Log("Normal array populated.");
}

void ImageProcessor::PopulateDepthArrayFromMap()
{
    ComputeBestDimensions();
    ComputeMipCount();
    // Buffers of the working size are kept: clearing them would wipe the normals that
    // depth is generated again from.
    if (!BuffersFitWorkingSize())
        InitialiseMemory();
    if (!GetImage(ImageType::Depth))
        return;
    CopyDepthImageToLevel();
    InitialiseDepthEditor();
}

std::vector<float> ImageProcessor::SampledDepthGreys() const
{
    const Image* depth = GetImage(ImageType::Depth);
    if (!depth || width <= 0 || height <= 0)
        return {};
    // Sampled with edge clamping, so a depth map smaller than the set still fills it.
    const std::vector<float> red = depth->ReadFineRed();
    const int dw = depth->Width(), dh = depth->Height();
    std::vector<float> greys(static_cast<std::size_t>(width) * height);
#pragma omp parallel for schedule(static) if (WorthThreads(width, height))
    for (int y = 0; y < height; ++y)
    {
        const std::size_t source = static_cast<std::size_t>(Clamp(y, 0, dh - 1)) * dw;
        for (int x = 0; x < width; ++x)
            greys[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * width] =
                red[source + static_cast<std::size_t>(Clamp(x, 0, dw - 1))];
    }
    return greys;
}

void ImageProcessor::CopyDepthImageToLevel()
{
    frameDepthBounds.clear();
    // Lean buffers make the pyramid only when depth is generated; a map read in needs one
    // too, or occlusion from it finds no depth.
    if (GetImage(ImageType::Depth) && depthPyramid.LevelCount() == 0 && buffersAllocated)
        depthPyramid.Allocate(width, height, mipCount);
    if (GetImage(ImageType::Depth) && depthPyramid.LevelCount() > 0 && DepthFitsWorkingSize())
    {
        const std::vector<float> greys = SampledDepthGreys();
        std::vector<float>& level0 = DepthLevel(0);
        const long long n = static_cast<long long>(greys.size());
#pragma omp parallel for schedule(static) if (WorthThreads(width, height))
        for (long long i = 0; i < n; ++i)
            level0[static_cast<std::size_t>(i)] =
                greys[static_cast<std::size_t>(i)] * FileDepthScale;
        depthLevelHoldsMap = true;
        depthHoldsResult = false;
    }
    depthGreysFromFile = true;
    depthMin = 0;
    depthMax = FileDepthScale;
    depthRange = FileDepthScale;
}

// Gets everything an edit needs in place: a Depth image (black if none is loaded), a level 0 that
// holds it, and an editor of the working size.
void ImageProcessor::PrepareDepthEditing()
{
    CreateEmptyDepthMapIfNeeded();
    // Buffers set up again since (new normals, say) hold no depth: editing them would
    // turn the loaded depth map flat at the first shift.
    if (!depthLevelHoldsMap && IsLoaded(ImageType::Depth))
    {
        // Only when the pyramid does not fit: InitialiseArrays would also zero normals that are
        // still in use.
        if (depthPyramid.LevelCount() == 0 || !DepthFitsWorkingSize())
            InitialiseArrays();
        CopyDepthImageToLevel();
    }
    InitialiseDepthEditor();
}

void ImageProcessor::CreateEmptyDepthMapIfNeeded()
{
    ComputeBestDimensions();
    if (IsLoaded(ImageType::Depth))
        return;
    auto depth = std::make_unique<Image>(width, height);
    std::vector<Colour> black(static_cast<std::size_t>(width) * height, Colour(0, 0, 0, 1));
    depth->WritePixels(black.data());
    StoreImage(ImageType::Depth, std::move(depth));
    // Copies the black image into the pyramid and sets the statistics, after the image is stored
    // because it reads it from the slot.
    PopulateDepthArrayFromMap();
}

// Slopes need at least one profile lit from the side and one lit from above or below.
bool ImageProcessor::SufficientLightingProfiles() const
{
    return (IsLoaded(ImageType::Left) || IsLoaded(ImageType::Right)) &&
           (IsLoaded(ImageType::Top) || IsLoaded(ImageType::Bottom));
}

// Compares the loaded profiles with Left, or with Right when there is no Left; without either
// there is nothing to compare and the answer is false. Left at 512 x 512 with Top at 512 x 256
// fails.
bool ImageProcessor::DoLightingProfilesMatch() const
{
    const Image* reference = nullptr;
    if (IsLoaded(ImageType::Left))
        reference = GetImage(ImageType::Left);
    else if (IsLoaded(ImageType::Right))
        reference = GetImage(ImageType::Right);
    if (!reference)
        return false;
    for (ImageType type :
         {ImageType::Front, ImageType::Left, ImageType::Right, ImageType::Bottom, ImageType::Top})
    {
        const Image* profile = GetImage(type);
        if (IsLoaded(type) &&
            (profile->Width() != reference->Width() || profile->Height() != reference->Height()))
            return false;
    }
    return true;
}

std::vector<float> ImageProcessor::DiffuseMask() const
{
    return ::DiffuseMask(GetImage(ImageType::Diffuse), width, height);
}

bool ImageProcessor::GenerateNormals(float bend, float rotationDirection, float rotationAmount,
                                     bool flatFix, bool flipY, bool finish)
{
    Log("Generating normals from lighting profiles...");
    // At the profiles' size: a normal map read with the set may have another, and the
    // profiles would be read past their ends at it.
    ComputeBestDimensions();
    for (ImageType type : {ImageType::Left, ImageType::Right})
        if (IsLoaded(type))
        {
            width = GetImage(type)->Width();
            height = GetImage(type)->Height();
            break;
        }
    const std::vector<FrameRect> frames = FramesOrTell();
    if (frames.empty())
        return false;
    ComputeMipCount();
    InitialiseMemory();

    // Read as bytes: a float plane per profile would take four times the memory. A grey
    // profile without row padding is read in place.
    std::vector<std::uint8_t> copies[6];
    const std::uint8_t* planes[6] = {};
    const ImageType profileTypes[5] = {ImageType::Left, ImageType::Right, ImageType::Top,
                                       ImageType::Bottom, ImageType::Front};
    auto contiguous = [](const QImage& plane)
    {
        return !plane.isNull() && plane.format() == QImage::Format_Grayscale8 &&
               plane.bytesPerLine() == plane.width();
    };
    for (int k = 0; k < 5; ++k)
    {
        if (!IsLoaded(profileTypes[k]))
            continue;
        const Image* profile = GetImage(profileTypes[k]);
        if (contiguous(profile->GetColourPlane()))
        {
            planes[k] = profile->GetColourPlane().constBits();
            continue;
        }
        copies[k] = profile->ReadRedBytes();
        planes[k] = copies[k].data();
    }
    const Image* diffuse = GetImage(ImageType::Diffuse);
    if (diffuse && !diffuse->IsEmpty() && diffuse->Width() == width && diffuse->Height() == height)
    {
        if (contiguous(diffuse->StoredAlphaPlane()))
        {
            planes[5] = diffuse->StoredAlphaPlane().constBits();
        }
        else
        {
            copies[5] = diffuse->ReadAlphaBytes();
            planes[5] = copies[5].data();
        }
    }

    LightingProfiles profiles;
    profiles.width = width;
    profiles.height = height;
    profiles.left = planes[0];
    profiles.right = planes[1];
    profiles.top = planes[2];
    profiles.bottom = planes[3];
    profiles.front = planes[4];
    profiles.diffuseAlpha = planes[5];

    const bool hasLevel0 = mipCount > 0;
    const TransformMatrix tilt = NormalGenerator::TiltMatrix(rotationDirection, rotationAmount);
    if (hasLevel0 && !SheetFrames::IsWhole(frames, width, height))
    {
        ShapeNormalsByFrame(profiles, frames, tilt, bend, flatFix);
    }
    else
    {
        float largest =
            hasLevel0 ? NormalGenerator::ComputeSlopes(profiles, NormalLevel(0).data()) : 0;
        const float multiplier = 0.9f / largest;
        Log("Maximum flat magnitude is " + Formatted(largest));
        Log("Multiplying flat magnitude by " + Formatted(multiplier));
        if (hasLevel0 && width > 0)
            NormalGenerator::ShapeNormals(profiles, bend, flatFix, multiplier, tilt,
                                          NormalLevel(0).data());
    }
    // Done with the profiles' planes: freed before the map images are made, which is
    // when the most memory is in use.
    for (auto& p : copies)
        std::vector<std::uint8_t>().swap(p);
    if (finish)
        FinishNormals(flipY);
    return true;
}

void ImageProcessor::FinishNormals(bool flipY)
{
    CalculateNormalMips();
    PopulateNormalMapFromArray(flipY);
    Log("Normal map calculations completed.");
}

void ImageProcessor::CalculateNormalMips()
{
    Log("Calculating normal mips for resolution: " + std::to_string(width) + "x" +
        std::to_string(height));
    // Each level is averaged down from the one before, so they must be made in rising order. With
    // lean buffers the mips are empty and the loop ends at level 1; MakeDepthBuffers fills them
    // later.
    for (int level = 1; level < mipCount && !NormalLevel(level).empty(); ++level)
        NormalGenerator::Downsample(NormalLevel(level - 1).data(), LevelWidth(level),
                                    LevelHeight(level), NormalLevel(level).data());
    if (mipCount > 1)
        Log("New mip levels generated: " + std::to_string(mipCount - 1));
}

// Encodes level 0 into the Normal image and makes NormalOpacity from the same colours with the
// diffuse alpha. Both images are built completely before either slot is replaced.
void ImageProcessor::PopulateNormalMapFromArray(bool flipY)
{
    if (normalLevels.empty())
        return;
    Log("Creating normal map from normal array...");
    // Rows are encoded straight into the map; the opacity map shares its colour plane
    // and keeps only an alpha plane of its own.
    const Vector3D* level0 = NormalLevel(0).data();
    const int w = width;
    auto normal = std::make_unique<Image>(width, height);
    normal->WriteColourRows(
        [level0, w, flipY](int y, Colour* row)
        { NormalGenerator::EncodeRow(level0 + static_cast<std::size_t>(y) * w, w, flipY, row); });

    // Stays null without a loaded diffuse map, leaving the opacity map with no alpha plane of its
    // own.
    QImage alpha;
    if (IsLoaded(ImageType::Diffuse))
    {
        // Sampled at the same coordinates whatever the diffuse map's size (edge clamping).
        const Image* diffuse = GetImage(ImageType::Diffuse);
        const std::vector<std::uint8_t> source = diffuse->ReadAlphaBytes();
        const int dw = diffuse->Width(), dh = diffuse->Height();
        alpha = QImage(width, height, QImage::Format_Grayscale8);
        if (alpha.isNull())
            throw std::bad_alloc();
        uchar* bits = alpha.bits();
        const std::size_t stride = static_cast<std::size_t>(alpha.bytesPerLine());
#pragma omp parallel for schedule(static) if (WorthThreads(width, height))
        for (int y = 0; y < height; ++y)
        {
            const std::size_t from = static_cast<std::size_t>(Clamp(y, 0, dh - 1)) * dw;
            // The alpha plane's rows may be padded, so they are found by stride and not by width.
            uchar* out = bits + static_cast<std::size_t>(y) * stride;
            for (int x = 0; x < width; ++x)
                out[x] = source[from + static_cast<std::size_t>(Clamp(x, 0, dw - 1))];
        }
    }
    auto opacity = std::make_unique<Image>(normal->GetColourPlane(), alpha);

    StoreImage(ImageType::Normal, std::move(normal));
    StoreImage(ImageType::NormalOpacity, std::move(opacity));
    Log("Normal map created.");
}

void ImageProcessor::SetDepthStatistics(float minimum, float maximum)
{
    depthMin = minimum;
    depthMax = maximum;
    depthRange = maximum - minimum;
}

// Compares only level 0. Callers that index the pyramid with width and height rely on it, since
// loading another image can change the working size while the pyramid keeps its old one.
bool ImageProcessor::DepthFitsWorkingSize() const
{
    return depthPyramid.Width(0) == width && depthPyramid.Height(0) == height;
}

void ImageProcessor::GenerateDepthMapFromNormals(int steps, bool respectEdges, float emphasis)
{
    depthDraftsSinceExact = 0;
    MakeDepthMap(steps, respectEdges, emphasis, false);
}

void ImageProcessor::DraftDepthMapFromNormals(int steps, bool respectEdges, float emphasis)
{
    const bool draft = depthDrafts && depthDraftsSinceExact < DepthDraftsInARow;
    depthDraftsSinceExact = draft ? depthDraftsSinceExact + 1 : 0;
    MakeDepthMap(steps, respectEdges, emphasis, draft);
}

void ImageProcessor::SetDepthDrafts(bool on)
{
    depthDrafts = on;
    if (!on)
    {
        draftBase.Release();
        DepthGenerator::LevelPulls().swap(draftBasePulls);
        DepthGenerator::LevelPulls().swap(depthPulls);
    }
}

void ImageProcessor::ReleaseDraftBase()
{
    draftBase.Release();
    DepthGenerator::LevelPulls().swap(draftBasePulls);
}

void ImageProcessor::KeepDepthResultForDrafts()
{
    if (!depthDrafts || !depthHoldsResult)
        return;
    // The buffers change places: the result goes aside and the pyramid takes the older
    // base's memory (or new memory, the first time) to be cleared and filled.
    std::swap(depthPyramid, draftBase);
    std::swap(depthPulls, draftBasePulls);
    draftBaseEmphasis = depthResultEmphasis;
    depthHoldsResult = false;
    if (draftBase.LevelCount() > 0)
        depthPyramid.Allocate(draftBase.Width(0), draftBase.Height(0), draftBase.LevelCount());
}

void ImageProcessor::MakeDepthMap(int steps, bool respectEdges, float emphasis, bool draft)
{
    if (NormalLevelCount() == 0)
    {
        Tell("To generate a depth map, you must have generated or loaded a normal map.",
             "No normal map");
        return;
    }
    // The old editor's edges guide this run and go with it afterwards; its selection
    // and history do not survive the new depth. A draft keeps the editor for the map
    // made on release, which replaces it.
    ComputeBestDimensions();
    const std::vector<FrameRect> frames = FramesOrTell();
    if (frames.empty())
        return;
    std::unique_ptr<DepthEditor> previous = draft ? nullptr : std::move(depthEditor);
    const DepthEditor* guide = draft ? depthEditor.get() : previous.get();
    depthEdited = handEdited = false;
    depthGreysFromFile = false;
    frameDepthBounds.clear();
    EdgeFlags flags;
    const EdgeFlags* edges = nullptr;
    if (guide && guide->Width() == width && guide->Height() == height)
    {
        flags = guide->GetEdgeFlags();
        edges = &flags;
    }
    const DepthParameters parameters{steps, respectEdges, emphasis, leanBuffers, fineDepth};
    if (!SheetFrames::IsWhole(frames, width, height))
    {
        // Frame by frame, never drafted.
        StoreDepthMap(DepthByFrame(frames, parameters, edges));
        depthHoldsResult = false;
    }
    else
    {
        if (draft)
            KeepDepthResultForDrafts();
        if (depthPyramid.LevelCount() == 0)
            MakeDepthBuffers();
        if (draft)
            StoreDepthMap(DepthGenerator::GenerateDraft(
                normalLevels, depthPyramid, draftBase, draftBasePulls, draftBaseEmphasis, width,
                height, parameters, edges, GetImage(ImageType::Diffuse), log, depthPulls));
        else
            StoreDepthMap(DepthGenerator::Generate(normalLevels, depthPyramid, width, height,
                                                   parameters, edges, GetImage(ImageType::Diffuse),
                                                   log, depthDrafts ? &depthPulls : nullptr));
        depthHoldsResult = !leanBuffers;
        depthResultEmphasis = emphasis;
    }
    previous.reset();
    if (leanBuffers)
        ReleaseNormals();
    StoreImage(ImageType::NormalDepth,
               DepthGenerator::ComposeNormalDepth(GetImage(ImageType::Normal),
                                                  GetImage(ImageType::Depth), width, height));
    InitialiseDepthEditor();
}

void ImageProcessor::InitialiseDepthEditor()
{
    // The editor works on the level-0 depth it paints on, whatever size the Depth image
    // was read at (it was sampled to the working size).
    if (!depthEditorWanted || depthPyramid.LevelCount() == 0 || !DepthFitsWorkingSize() ||
        width <= 0 || height <= 0)
        return;
    const int w = depthPyramid.Width(0), h = depthPyramid.Height(0);
    if (depthEditor && depthEditor->Width() == w && depthEditor->Height() == h)
        return;
    depthEditor = std::make_unique<DepthEditor>(w, h, &depthPyramid);
    depthEditor->SetDepthChangedCallback([this] { PopulateDepthMapFromArray(); });
    depthEditor->SetScratchLimit(static_cast<std::size_t>(std::max<std::int64_t>(bufferLimit, 0)));
    depthEdited = handEdited = false;
}

// Allocates the depth pyramid and fills in the normal mips that a lean setup left empty. It works
// upwards from level 0, since each mip is made from the level below it in number.
void ImageProcessor::MakeDepthBuffers()
{
    depthPyramid.Allocate(width, height, NormalLevelCount());
    for (int level = 1; level < NormalLevelCount(); ++level)
    {
        if (!NormalLevel(level).empty())
            continue;
        NormalLevel(level).resize(static_cast<std::size_t>(LevelWidth(level)) * LevelHeight(level));
        NormalGenerator::Downsample(NormalLevel(level - 1).data(), LevelWidth(level),
                                    LevelHeight(level), NormalLevel(level).data());
    }
}

void ImageProcessor::SetBufferLimit(std::int64_t bytes)
{
    bufferLimit = bytes;
    if (depthEditor)
        depthEditor->SetScratchLimit(static_cast<std::size_t>(std::max<std::int64_t>(bytes, 0)));
}

// Only sets the choice for later allocations and depth runs; buffers that exist now stay as they
// are.
void ImageProcessor::SetLeanBuffers(bool lean)
{
    leanBuffers = lean;
}

void ImageProcessor::SetDepthEditorWanted(bool wanted)
{
    depthEditorWanted = wanted;
    if (!wanted)
        ClearDepthEditor();
}

void ImageProcessor::ClearDepthEditor()
{
    if (!depthEditor)
        return;
    ComputeBestDimensions();
    depthEditor.reset();
}

const Image* ImageProcessor::GetSelectionTexture() const
{
    return depthEditor ? &depthEditor->GetSelectionImage() : nullptr;
}

const Image* ImageProcessor::GetEdgeTexture() const
{
    return depthEditor ? &depthEditor->GetEdgeImage() : nullptr;
}

bool ImageProcessor::HoldsHandEdits() const
{
    return handEdited || (depthEditor && depthEditor->HoldsHandEdits());
}

bool ImageProcessor::HasDepthBeenEdited() const
{
    return depthEdited || (depthEditor && depthEditor->HasDepthBeenEdited());
}

void ImageProcessor::MarkDepthSaved()
{
    depthEdited = false;
    if (depthEditor)
        depthEditor->SetDepthEdited(false);
}

void ImageProcessor::RefineDepthFromNormal(int steps, int level, const EdgeFlags* edges,
                                           bool respectEdges)
{
    if (DepthFitsWorkingSize())
        DepthGenerator::Refine(normalLevels, depthPyramid, steps, level, edges, respectEdges, log);
}

void ImageProcessor::InflateDepthMip(int level, float emphasis)
{
    if (DepthFitsWorkingSize())
        DepthGenerator::Inflate(normalLevels, depthPyramid, level, emphasis, log);
    else
        Log("Expanding depth mip...");
}

void ImageProcessor::PopulateDepthMapFromArray()
{
    depthHoldsResult = false; // painted: no longer what generation left
    // An 8-bit plane and, when kept, a 16-bit one.
    if (bufferLimit > 0 &&
        static_cast<std::int64_t>(width) * height * (fineDepth ? 3 : 1) > bufferLimit)
        throw std::bad_alloc();
    // The map keeps the scale it was made or loaded with: a patch pushed past the old
    // range clips, and every other pixel keeps its grey.
    DepthScale kept{{depthMin, depthMax}};
    std::vector<float> fileGreys;
    if (depthGreysFromFile)
    {
        fileGreys = SampledDepthGreys();
        kept.fileGreys = fileGreys.empty() ? nullptr : fileGreys.data();
        kept.fileScale = FileDepthScale;
    }
    const bool scaled = depthLevelHoldsMap && depthMax > depthMin;
    // Frames that no longer fit (the diffuse map changed) leave the map whole.
    std::vector<FrameRect> frames = FrameRects();
    if (frames.empty() || SheetFrames::IsWhole(frames, width, height) ||
        depthPyramid.LevelCount() == 0 || !DepthFitsWorkingSize())
    {
        StoreDepthMap(DepthGenerator::DepthMapOf(depthPyramid, width, height,
                                                 GetImage(ImageType::Diffuse), fineDepth,
                                                 scaled ? &kept : nullptr));
        return;
    }
    StoreDepthMap(DepthMapByFrame(frames, scaled ? &kept : nullptr));
}

// A map without an image means the pyramid did not have the working size; the former Depth image
// and statistics then stay together.
void ImageProcessor::StoreDepthMap(DepthMap map)
{
    if (!map.image)
        return;
    SetDepthStatistics(map.statistics.minimum, map.statistics.maximum);
    StoreImage(ImageType::Depth, std::move(map.image));
    // The image was made from level 0, so the two agree and PrepareDepthEditing need not copy it
    // back.
    depthLevelHoldsMap = true;
}

float ImageProcessor::GetDepthAt(float u, float v) const
{
    // A pyramid from another working size would be read past its end.
    if (!buffersAllocated || depthPyramid.LevelCount() == 0 || !DepthFitsWorkingSize())
        return 0;
    // Coordinates run from 0 to 1 and 1 lands on the last column: with a width of 5, u = 0.5 gives
    // x = 2 and u = 1 gives x = 4. Fractions are cut off, not blended.
    const int x = static_cast<int>((width - 1) * u);
    const int y = static_cast<int>((height - 1) * v);
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    return DepthLevel(0)[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * width] * 0.1f;
}

void ImageProcessor::GenerateAOFromDepth(float coneGradient, int boxSize, int stepSize,
                                         float flatness)
{
    if (DepthLevelCount() == 0)
    {
        Tell("To generate ambient occlusion, you must have generated or loaded a depth map.",
             "No depth map");
        return;
    }
    const std::vector<FrameRect> frames = FramesOrTell();
    if (frames.empty())
        return;
    const bool whole = SheetFrames::IsWhole(frames, width, height);
    const AOParameters parameters{coneGradient, boxSize, stepSize, flatness};
    StoreImage(ImageType::AO,
               SheetFrames::MapEach(
                   frames, width, height,
                   [&](const FrameRect& f)
                   {
                       const SheetFrames::Part depth(GetImage(ImageType::Depth), f, width, height);
                       const SheetFrames::Part diffuse(GetImage(ImageType::Diffuse), f, width,
                                                       height);
                       return AOGenerator::Generate(depth.get(), diffuse.get(), f.width, f.height,
                                                    parameters, whole ? log : nullptr);
                   }));
}

// Returns false and leaves the Palette slot as it was when there is no diffuse map or it has too
// many colours.
bool ImageProcessor::CreatePaletteFromDiffuseMap(int paletteHeight, bool sampleLighting)
{
    if (!IsLoaded(ImageType::Diffuse))
    {
        Tell("You need to load a diffuse map in order to generate a palette map.",
             "No diffuse map");
        return false;
    }
    PaletteMap palette = PaletteGenerator::CreatePalette(*GetImage(ImageType::Diffuse),
                                                         paletteHeight, sampleLighting, log);
    if (!palette.image)
    {
        // The colour count goes to the user when there is a message box; otherwise the log takes a
        // line, since Tell would drop the text.
        if (HasMessageBox())
            Tell("Found " + std::to_string(palette.colourCount) +
                     " unique colours in this image. Max is 256.",
                 "Too many colours");
        else
            Log("No palette generated - max palette colour count is 256.");
        return false;
    }
    StoreImage(ImageType::Palette, std::move(palette.image));
    return true;
}

void ImageProcessor::GeneratePaletteIndex()
{
    if (!IsLoaded(ImageType::Diffuse) || !IsLoaded(ImageType::Palette))
    {
        Tell("To generate an index map, you have to have both a palette and a diffuse map "
             "loaded.",
             "Missing palette or diffuse map");
        return;
    }
    StoreImage(ImageType::Index, PaletteGenerator::CreateIndex(*GetImage(ImageType::Diffuse),
                                                               *GetImage(ImageType::Palette)));
}

void ImageProcessor::GenerateAnisotropyMap(int expansions, int format)
{
    if (!IsLoaded(ImageType::Flow))
    {
        Tell("To generate an anisotropy map, you need to load a flow map.", "No flow map");
        return;
    }
    const Image* flow = GetImage(ImageType::Flow);
    // Frames are in the working size's pixels: a flow map of another size is one picture.
    std::vector<FrameRect> frames = {FrameRect{0, 0, flow->Width(), flow->Height()}};
    if (flow->Width() == width && flow->Height() == height)
    {
        frames = FramesOrTell();
        if (frames.empty())
            return;
    }
    if (SheetFrames::IsWhole(frames, flow->Width(), flow->Height()))
    {
        StoreImage(ImageType::Anisotropy,
                   AnisotropyGenerator::Generate(*flow, expansions, format, anisotropyBuffer, log));
        return;
    }
    std::vector<Vector2D>().swap(anisotropyBuffer);
    StoreImage(ImageType::Anisotropy,
               SheetFrames::MapEach(frames, width, height,
                                    [&](const FrameRect& f)
                                    {
                                        const SheetFrames::Part part(flow, f, width, height);
                                        std::vector<Vector2D> field;
                                        return AnisotropyGenerator::Generate(
                                            *part.get(), expansions, format, field, nullptr);
                                    }));
}

void ImageProcessor::PopulateAnisotropyArray()
{
    AnisotropyGenerator::PopulateArray(GetImage(ImageType::Flow), anisotropyBuffer, log);
}

void ImageProcessor::ExpandAnisotropyArray(Vector2D* buffer, int bufferWidth, int bufferHeight)
{
    AnisotropyGenerator::Expand(buffer, bufferWidth, bufferHeight);
}
