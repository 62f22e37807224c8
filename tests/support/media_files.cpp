#include "media_files.h"
#include "support/build_tree.h"

namespace MediaFiles {

// Only this file names the build tree, so the tests' other objects are the same in every clone.
QString binDirectory()
{
    return BuildTree::path(ZARN_BUILD_BIN_DIR);
}

} // namespace MediaFiles
