#pragma once
// Sizing a developer folder for the parallel index walk: one job sizes a folder and
// everything below it, depth first through descriptors opened beside each other, and
// hands subfolders to other workers only while some of them wait for work.
#include "scanner/index_folder.hpp"

namespace pt {

// The job's folder is a kMeasure folder or a kSize folder handed out by an earlier job.
void size_developer_subtree(IndexFolder& folder, SizingShare& share);

}  // namespace pt
