// The pictures that "viewTexture" names, read for the picture writers. A graph file comes from
// anywhere, so its paths reach only the host's own resources (":/...") unless the user names a
// folder of pictures.
#pragma once

#include <cstddef>
#include <string>

namespace nrv {

/// The largest texture read, in bytes; a larger one is left out.
constexpr std::size_t kMaxTextureBytes = 16u << 20;

/// Lets the picture writers read textures from the files under `folder` (relative texture
/// paths are taken from there), besides the resources; "" allows the resources only, the
/// default. Throws std::runtime_error when `folder` is not a folder that can be read.
void allowTextureFolder(const std::string& folder);
/// The folder allowTextureFolder() set, in canonical form, or "".
std::string textureFolder();

/// The bytes of the texture at `path`, or "" when it is not allowed or not there: a ":/"
/// resource, or a regular file of at most kMaxTextureBytes under the allowed folder (after
/// symbolic links are followed). Never blocks on a FIFO or a device.
std::string readTexture(const std::string& path);

}  // namespace nrv
