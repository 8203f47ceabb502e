#pragma once

namespace uikit::images {

// The orientation (ImageHeader's EXIF values) that showing an image in orientation `first` and
// then applying `then` amounts to. Values outside 1 to 8 count as 1.
int composeOrientations(int first, int then);

// EXIF values of the single operations that HEIF files state.
int orientationOfAnticlockwiseQuarterTurns(int turns);
int orientationOfMirroring(bool aboutVerticalAxis);

}  // namespace uikit::images
