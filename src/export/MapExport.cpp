#include "MapExport.h"

#include "Image.h"
#include "ImageProcessor.h"
#include "MathFunctions.h"
#include "ParallelWork.h"
#include "PathFunctions.h"
#include "PngWriter.h"

#include "FileResolution.h"
#include "ReplacingFile.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>

namespace
{
using Bytes = std::vector<std::uint8_t>;
using Words = std::vector<std::uint16_t>;

// The flat normal (0, 0, 1) as generated maps store it, whichever way green points.
constexpr std::uint8_t FlatLevel = static_cast<std::uint8_t>(0.5f * 255);

std::uint8_t ByteOf(float v)
{
    return static_cast<std::uint8_t>(std::lround(Clamp(v, 0.0f, 1.0f) * 255));
}

std::uint16_t WordOf(float v)
{
    return static_cast<std::uint16_t>(std::lround(Clamp(v, 0.0f, 1.0f) * 65535));
}

void PutWord(std::uint8_t* out, std::uint16_t v)
{
    out[0] = static_cast<std::uint8_t>(v >> 8);
    out[1] = static_cast<std::uint8_t>(v);
}

// Row y of the image read at width x height, its edges clamped as the generators sample
// maps of another size; a missing or empty image reads as transparent black.
void SampledRow(const Image* image, int width, int height, int y, std::uint8_t* rgba)
{
    if (!image || image->IsEmpty())
    {
        std::fill(rgba, rgba + 4 * static_cast<std::size_t>(width), std::uint8_t(0));
        return;
    }
    const int w = image->Width(), h = image->Height();
    const int sy = h == height ? y : Clamp(y, 0, h - 1);
    if (w == width)
    {
        image->ReadRgbaRow(sy, rgba);
        return;
    }
    Bytes row(4 * static_cast<std::size_t>(w));
    image->ReadRgbaRow(sy, row.data());
    for (int x = 0; x < width; ++x)
        std::copy_n(row.data() + 4 * Clamp(x, 0, w - 1), 4, rgba + 4 * x);
}

// The same for the alpha alone.
void SampledAlpha(const Image* image, int width, int height, int y, std::uint8_t* alpha)
{
    const int w = image->Width(), h = image->Height();
    const int sy = h == height ? y : Clamp(y, 0, h - 1);
    if (w == width)
    {
        image->ReadAlphaRow(sy, alpha);
        return;
    }
    Bytes row(static_cast<std::size_t>(w));
    image->ReadAlphaRow(sy, row.data());
    for (int x = 0; x < width; ++x)
        alpha[x] = row[static_cast<std::size_t>(Clamp(x, 0, w - 1))];
}

// The same for the 16-bit red (see Image::ReadRed16Row).
void SampledRed16(const Image* image, int width, int height, int y, std::uint16_t* out)
{
    if (!image || image->IsEmpty())
    {
        std::fill(out, out + width, std::uint16_t(0));
        return;
    }
    const int w = image->Width(), h = image->Height();
    Words row(static_cast<std::size_t>(w));
    image->ReadRed16Row(h == height ? y : Clamp(y, 0, h - 1), row.data());
    for (int x = 0; x < width; ++x)
        out[x] = row[static_cast<std::size_t>(w == width ? x : Clamp(x, 0, w - 1))];
}

bool HasOwnAlpha(const Image* image)
{
    return image && !image->IsEmpty() &&
           (!image->StoredAlphaPlane().isNull() ||
            image->GetColourPlane().format() == QImage::Format_ARGB32);
}

// A path inside a Godot resource's quotes.
std::string Quoted(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

bool Commit(const std::string& path, const QByteArray& bytes, std::string& error)
{
    if (bytes.isEmpty())
    {
        error = "the map could not be encoded";
        return false;
    }
    return WriteReplacing(path, bytes.constData(), static_cast<std::size_t>(bytes.size()), error);
}
} // namespace

MapExport::MapExport(const ImageProcessor& processor, const ExportPreset& preset,
                     ExportTarget target)
    : processor(processor), preset(preset),
      names(this->preset, std::move(target), processor.DepthReadAtSixteenBits())
{
}

bool MapExport::InvertGreen() const
{
    return (preset.green == GreenConvention::Up && names.Target().normalsFlippedY) ||
           (preset.green == GreenConvention::Down && !names.Target().normalsFlippedY);
}

namespace
{
// Rows of the layout into a file of the path's format (16-bit layouts: PNG only).
bool WriteRows(const std::string& path, PngWriter::Layout pngLayout, int width, int height,
               const PngWriter::RowSource& rowOf, std::string& error)
{
    const QByteArray format = QFileInfo(QString::fromStdString(path)).suffix().toLower().toLatin1();
    if (format == "png")
        return Commit(path, PngWriter::Encode(pngLayout, width, height, rowOf, 0, 0), error);
    if (pngLayout != PngWriter::Layout::Rgba8)
    {
        error = "16-bit maps are written as PNG only";
        return false;
    }
    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull())
        throw std::bad_alloc();
    uchar* bits = image.bits();
    const std::size_t stride = static_cast<std::size_t>(image.bytesPerLine());
#pragma omp parallel for schedule(static) if (WorthThreads(width, height))
    for (int y = 0; y < height; ++y)
    {
        Bytes row(4 * static_cast<std::size_t>(width));
        rowOf(y, row.data());
        auto* out = reinterpret_cast<QRgb*>(bits + static_cast<std::size_t>(y) * stride);
        for (int x = 0; x < width; ++x)
            out[x] = qRgba(row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]);
    }
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(FileResolution::Fixed(image)))
    {
        error = writer.errorString().toStdString();
        return false;
    }
    return Commit(path, encoded, error);
}

// The normal map's rows on their way out: green turned, and the pixels the diffuse map
// leaves transparent made flat or transparent.
struct NormalRows
{
    const Image* normal = nullptr;
    const Image* diffuse = nullptr; // null: no mask
    int width = 0;
    int height = 0;
    bool invertGreen = false;
    NormalTransparency transparency = NormalTransparency::Computed;

    bool Changes() const
    {
        return invertGreen || (diffuse && transparency != NormalTransparency::Computed);
    }

    void Row(int y, std::uint8_t* rgba) const
    {
        SampledRow(normal, width, height, y, rgba);
        if (invertGreen)
            for (int x = 0; x < width; ++x)
                rgba[4 * x + 1] = static_cast<std::uint8_t>(255 - rgba[4 * x + 1]);
        if (!diffuse || transparency == NormalTransparency::Computed)
            return;
        thread_local Bytes mask;
        mask.resize(static_cast<std::size_t>(width));
        SampledAlpha(diffuse, width, height, y, mask.data());
        for (int x = 0; x < width; ++x)
        {
            const std::uint8_t alpha = mask[static_cast<std::size_t>(x)];
            if (transparency == NormalTransparency::Transparent)
            {
                rgba[4 * x + 3] = alpha;
            }
            else if (alpha == 0)
            {
                rgba[4 * x] = rgba[4 * x + 1] = FlatLevel;
                rgba[4 * x + 2] = 255;
                rgba[4 * x + 3] = 255;
            }
        }
    }
};
} // namespace

bool MapExport::Write(ImageType map, const std::string& path, std::string& error) const
{
    const Image* image = processor.GetImage(map);
    if (!image || image->IsEmpty())
    {
        error = "the set holds no such map";
        return false;
    }
    const int w = image->Width(), h = image->Height();
    const Image* diffuse =
        processor.IsLoaded(ImageType::Diffuse) ? processor.GetImage(ImageType::Diffuse) : nullptr;
    NormalRows normal{image, nullptr, w, h, InvertGreen(), preset.transparency};
    const bool normalLike = map == ImageType::Normal || map == ImageType::NormalOpacity ||
                            map == ImageType::NormalDepth;
    // Transparency only concerns the plain normal map: the opacity map's alpha is the
    // diffuse alpha already, the normal/depth map's is depth (flat still applies to it).
    if (map == ImageType::Normal ||
        (map == ImageType::NormalDepth && preset.transparency == NormalTransparency::Flat))
        normal.diffuse = diffuse;
    const bool sixteen = names.SixteenBits(map);
    if (!sixteen && !(normalLike && normal.Changes()))
        return image->SaveToDisk(path, error);
    if (map == ImageType::Depth)
        return WriteRows(
            path, PngWriter::Layout::Grey16, w, h,
            [image, w](int y, std::uint8_t* row)
            {
                Words values(static_cast<std::size_t>(w));
                image->ReadRed16Row(y, values.data());
                for (int x = 0; x < w; ++x)
                    PutWord(row + 2 * x, values[static_cast<std::size_t>(x)]);
            },
            error);
    if (!sixteen)
        return WriteRows(
            path, PngWriter::Layout::Rgba8, w, h,
            [&normal](int y, std::uint8_t* row) { normal.Row(y, row); }, error);
    // 16-bit normal/depth: the normal's bytes widened, the depth map's 16-bit greys as alpha.
    const Image* depth =
        processor.IsLoaded(ImageType::Depth) ? processor.GetImage(ImageType::Depth) : nullptr;
    return WriteRows(
        path, PngWriter::Layout::Rgba16, w, h,
        [&normal, depth, w, h](int y, std::uint8_t* row)
        {
            Bytes rgba(4 * static_cast<std::size_t>(w));
            normal.Row(y, rgba.data());
            Words alpha(static_cast<std::size_t>(w));
            if (depth)
                SampledRed16(depth, w, h, y, alpha.data());
            for (int x = 0; x < w; ++x)
            {
                for (int c = 0; c < 3; ++c)
                    PutWord(row + 8 * x + 2 * c, static_cast<std::uint16_t>(rgba[4 * x + c] * 257));
                PutWord(row + 8 * x + 6, depth ? alpha[static_cast<std::size_t>(x)]
                                               : static_cast<std::uint16_t>(rgba[4 * x + 3] * 257));
            }
        },
        error);
}

bool MapExport::CanPack(const PackedMap& map) const
{
    for (const ChannelSource& channel : map.channels)
    {
        switch (channel.kind)
        {
        case ChannelSource::Kind::Channel:
        case ChannelSource::Kind::Grey:
            if (processor.IsLoaded(channel.map))
                return true;
            break;
        case ChannelSource::Kind::Gloss:
            if (processor.IsLoaded(ImageType::Specular))
                return true;
            break;
        case ChannelSource::Kind::Opacity:
            if (processor.IsLoaded(ImageType::Diffuse))
                return true;
            break;
        default:
            break;
        }
    }
    return false;
}

bool MapExport::WritePacked(const PackedMap& map, const std::string& path, std::string& error) const
{
    // The set's working size; a set without one takes the size of the first map it reads.
    int w = processor.GetWidth(), h = processor.GetHeight();
    const Image* specular = processor.GetImage(ImageType::Specular);
    const Image* diffuse =
        processor.IsLoaded(ImageType::Diffuse) ? processor.GetImage(ImageType::Diffuse) : nullptr;
    // The maps read, each once per row; the normal map through the preset's transforms.
    std::vector<ImageType> reads;
    for (const ChannelSource& channel : map.channels)
    {
        ImageType type = channel.map;
        if (channel.kind == ChannelSource::Kind::Gloss)
            type = ImageType::Specular;
        else if (channel.kind == ChannelSource::Kind::Opacity)
            type = ImageType::Diffuse;
        else if (channel.kind == ChannelSource::Kind::Constant)
            continue;
        if (std::find(reads.begin(), reads.end(), type) == reads.end())
            reads.push_back(type);
        const Image* image = processor.GetImage(type);
        if ((w <= 0 || h <= 0) && processor.IsLoaded(type) && image && !image->IsEmpty())
        {
            w = image->Width();
            h = image->Height();
        }
    }
    if (w <= 0 || h <= 0)
    {
        error = "the set holds none of the maps it is packed from";
        return false;
    }
    const bool glossFromSpecular = HasOwnAlpha(specular) && processor.IsLoaded(ImageType::Specular);
    const bool sixteen = map.bits == 16;
    const NormalRows normal{
        processor.GetImage(ImageType::Normal), diffuse, w, h, InvertGreen(), preset.transparency};
    // What each channel takes, worked out once: a constant, one byte of a read row, the
    // grey of a read row, or the depth map's 16-bit greys.
    struct Plan
    {
        enum class Take
        {
            Constant,
            Byte,
            Grey,
            Depth16
        } take = Take::Constant;
        std::size_t read = 0;
        int offset = 0;
        std::uint8_t byte = 0;
        std::uint16_t word = 0;
    };
    auto readOf = [&reads](ImageType type) {
        return static_cast<std::size_t>(std::find(reads.begin(), reads.end(), type) -
                                        reads.begin());
    };
    std::array<Plan, 4> plans;
    bool depth16 = false;
    for (std::size_t c = 0; c < 4; ++c)
    {
        const ChannelSource& source = map.channels[c];
        Plan& plan = plans[c];
        const bool constant = source.kind == ChannelSource::Kind::Constant ||
                              (source.kind == ChannelSource::Kind::Gloss && !glossFromSpecular) ||
                              (source.kind == ChannelSource::Kind::Opacity && !diffuse);
        if (constant)
        {
            const float v = source.kind == ChannelSource::Kind::Gloss     ? preset.gloss
                            : source.kind == ChannelSource::Kind::Opacity ? 1.0f
                                                                          : source.value;
            plan.byte = ByteOf(v);
            plan.word = WordOf(v);
            continue;
        }
        if (source.kind == ChannelSource::Kind::Gloss ||
            source.kind == ChannelSource::Kind::Opacity)
        {
            // The alpha of the specular or diffuse map.
            plan.take = Plan::Take::Byte;
            plan.read = readOf(source.kind == ChannelSource::Kind::Gloss ? ImageType::Specular
                                                                         : ImageType::Diffuse);
            plan.offset = 3;
            continue;
        }
        const bool grey = source.kind == ChannelSource::Kind::Grey;
        if (sixteen && source.map == ImageType::Depth && (grey || source.channel < 3))
        {
            plan.take = Plan::Take::Depth16;
            depth16 = true;
            continue;
        }
        plan.take = grey ? Plan::Take::Grey : Plan::Take::Byte;
        plan.read = readOf(source.map);
        plan.offset = source.channel;
    }
    // An 8-bit map whose red, green and blue (and alpha) are one map's own, such as a
    // specular map with its gloss, starts from a copy of that map's row.
    int copyRead = -1, copied = 0;
    if (!sixteen)
    {
        while (copied < 4 && plans[static_cast<std::size_t>(copied)].take == Plan::Take::Byte &&
               plans[static_cast<std::size_t>(copied)].offset == copied &&
               plans[static_cast<std::size_t>(copied)].read == plans[0].read)
            ++copied;
        if (copied >= 3)
            copyRead = static_cast<int>(plans[0].read);
    }
    const Image* depthMap = processor.GetImage(ImageType::Depth);
    auto rowOf = [&, w, h](int y, std::uint8_t* row)
    {
        // Each encoding thread keeps its rows from one call to the next.
        thread_local std::vector<Bytes> rows;
        thread_local Words depth;
        rows.resize(reads.size());
        for (std::size_t k = 0; k < reads.size(); ++k)
        {
            rows[k].resize(4 * static_cast<std::size_t>(w));
            if (reads[k] == ImageType::Normal)
                normal.Row(y, rows[k].data());
            else
                SampledRow(processor.GetImage(reads[k]), w, h, y, rows[k].data());
        }
        if (depth16)
        {
            depth.resize(static_cast<std::size_t>(w));
            SampledRed16(depthMap, w, h, y, depth.data());
        }
        // Channels that are a read row's own, in place, are copied whole.
        int first = 0;
        if (copyRead >= 0)
        {
            const Bytes& source = rows[static_cast<std::size_t>(copyRead)];
            std::copy(source.begin(), source.end(), row);
            first = copied;
        }
        for (int c = first; c < 4; ++c)
        {
            const Plan& plan = plans[static_cast<std::size_t>(c)];
            const std::uint8_t* p =
                plan.take == Plan::Take::Constant ? nullptr : rows[plan.read].data();
            if (!sixteen)
            {
                std::uint8_t* out = row + c;
                switch (plan.take)
                {
                case Plan::Take::Constant:
                    for (int x = 0; x < w; ++x)
                        out[4 * x] = plan.byte;
                    break;
                case Plan::Take::Grey:
                    for (int x = 0; x < w; ++x)
                        out[4 * x] = static_cast<std::uint8_t>(
                            (p[4 * x] + p[4 * x + 1] + p[4 * x + 2] + 1) / 3);
                    break;
                default:
                    for (int x = 0; x < w; ++x)
                        out[4 * x] = p[4 * x + plan.offset];
                    break;
                }
                continue;
            }
            std::uint8_t* out = row + 2 * c;
            for (int x = 0; x < w; ++x)
            {
                std::uint16_t v = plan.word;
                if (plan.take == Plan::Take::Depth16)
                    v = depth[static_cast<std::size_t>(x)];
                else if (plan.take == Plan::Take::Grey)
                    v = static_cast<std::uint16_t>((p[4 * x] + p[4 * x + 1] + p[4 * x + 2] + 1) /
                                                   3 * 257);
                else if (plan.take == Plan::Take::Byte)
                    v = static_cast<std::uint16_t>(p[4 * x + plan.offset] * 257);
                PutWord(out + 8 * x, v);
            }
        }
    };
    return WriteRows(path, sixteen ? PngWriter::Layout::Rgba16 : PngWriter::Layout::Rgba8, w, h,
                     rowOf, error);
}

std::string MapExport::GodotResourceText() const
{
    std::vector<std::pair<std::string, std::string>> textures; // property, file
    // Relative to the resource, which Godot resolves from the resource's own folder.
    const QDir folder(QString::fromStdString(GetDirectoryWithoutFilename(GodotResourceFile())));
    auto add = [&](const char* property, const std::string& path)
    {
        const QString file = QString::fromStdString(path);
        if (!path.empty() && QFileInfo(file).isFile())
            textures.push_back({property, folder.relativeFilePath(file).toStdString()});
    };
    add("diffuse_texture", names.Target().diffusePath);
    add("normal_texture", FileOf(ImageType::Normal));
    if (!preset.packed.empty())
        add("specular_texture", FileOf(preset.packed.front()));
    std::string text =
        "[gd_resource type=\"CanvasTexture\" load_steps=" + std::to_string(textures.size() + 1) +
        " format=3]\n\n";
    for (std::size_t i = 0; i < textures.size(); ++i)
        text += "[ext_resource type=\"Texture2D\" path=\"" + Quoted(textures[i].second) +
                "\" id=\"" + std::to_string(i + 1) + "\"]\n";
    text += "\n[resource]\n";
    for (std::size_t i = 0; i < textures.size(); ++i)
        text += textures[i].first + " = ExtResource(\"" + std::to_string(i + 1) + "\")\n";
    return text;
}

bool MapExport::WriteGodotResource(const std::string& path, std::string& error) const
{
    const std::string text = GodotResourceText();
    return WriteReplacing(path, text.data(), text.size(), error);
}
