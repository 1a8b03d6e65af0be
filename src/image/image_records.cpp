/*
 * Fills in the constant records that describe the module to the host. mcn_main returns the address
 * of the_image_info; its descriptor_list leads to the_module_descriptor, whose query pointer leads
 * to module_query, which hands out the_reader_def for kind 1. the_version_record stands apart:
 * tkvercn1 copies it out, but the copied text pointers still refer to arrays here, so they hold
 * only while the library stays loaded.
 */
#include "image/image_records.hpp"

#include "morvanel_build_info.hpp"

namespace morvanel {
namespace {

constexpr const char kCopyright[] =
    "morvanel EUROX input format. Copyright (c) the morvanel developers.";

// A marker directly followed by its blank value area: 65 characters, then NUL.
constexpr const char kHotfixField[] =
    "ZNQ_VERSION_HOTFIX_NUMBER=                                       ";
constexpr const char kDescriptionField[] =
    "VERCON_IMAGE_DESCRIPTION=                                        ";
static_assert(sizeof kHotfixField == 66 && sizeof kDescriptionField == 66);

constexpr const char kStamp[] = MORVANEL_BUILD_STAMP;
constexpr const char kBuildArea[] = MORVANEL_BUILD_AREA;
constexpr const char kBranch[] = MORVANEL_BRANCH_WORD;
constexpr const char kCommit[] = MORVANEL_COMMIT_ID;
constexpr const char kFormat[] = MORVANEL_FORMAT_WORD;
constexpr const char kPlatform[] = MORVANEL_PLATFORM_ID;
constexpr const char kKind[] = MORVANEL_BUILD_KIND;
constexpr const char kImageId[] = MORVANEL_IMAGE_ID;
constexpr const char kBuildCode[] = MORVANEL_BUILD_CODE;
constexpr const char kBuildTimeText[] = MORVANEL_BUILD_TIME_TEXT;
constexpr const char kEmpty[] = "";
constexpr const char kColons[] = "::";

static_assert(sizeof MORVANEL_RELEASE - 1 == 4);
static_assert(sizeof MORVANEL_MAINTENANCE_ID - 1 == 16);
static_assert(sizeof MORVANEL_BUILD_DATE_TEXT - 1 == 11);
// The version record stores just pointers to these arrays, so without the checks a build text of
// another length would compile unnoticed; minus 1 leaves out the NUL.
static_assert(sizeof kStamp - 1 == 18);
static_assert(sizeof kBuildArea - 1 == 14);
static_assert(sizeof kBranch - 1 == 4);
static_assert(sizeof kCommit - 1 == 8);
static_assert(sizeof kFormat - 1 == 3);
static_assert(sizeof kPlatform - 1 == 19);
static_assert(sizeof kKind - 1 == 7);
static_assert(sizeof kImageId - 1 == 14);
static_assert(sizeof kBuildCode - 1 == 5);
static_assert(sizeof kBuildTimeText - 1 == 28);

// The null entry ends the list, as no count goes with it.
const void* const kDescriptorList[2] = {&the_module_descriptor, nullptr};

}  // namespace

const image_info the_image_info = {
    "ZNQ_Image_Information=",  // the rest of the 24 bytes is NUL
    0xB0BDEBEDu,
    8u,
    MORVANEL_RELEASE,
    MORVANEL_MAINTENANCE_ID,
    MORVANEL_BUILD_DATE_TEXT,
    kDescriptorList,
    kCopyright,
    "001",
};

const module_descriptor the_module_descriptor = {
    {0x00, 0x00, 0xFF, 0xFF},
    0x400u,
    0x400u,
    "morvanel",
    &module_query,
    1u,
    MORVANEL_DESCRIPTOR_DATE,
    MORVANEL_DESCRIPTOR_COMMIT,
    0xFu,
};

// Widths run from 1 to 32, decimals up to 31.
const reader_def the_reader_def = {
    "@EUROX", {}, 1, 32, 6, 0, 0, 31, {},
};

// Values go in by position: two neighbouring texts swapped would still compile. The final {}
// zeroes fields 17 to 25.
const version_record the_version_record = {
    kStamp,
    kBuildArea,
    kEmpty,
    MORVANEL_BUILD_EPOCH,
    kBranch,
    kCommit,
    kFormat,
    kPlatform,
    kEmpty,
    kKind,
    kColons,
    kEmpty,
    kHotfixField,
    kImageId,
    kDescriptionField,
    kBuildCode,
    kBuildTimeText,
    {},
};

}  // namespace morvanel
