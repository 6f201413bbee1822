#pragma once

#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "board/InkInputSample.h"

namespace corvane {

// The space that sample coordinates are given in; board logical pixels is the only one in use.
enum class InkSampleCoordinateSpace { boardLogical };

std::string_view inkSampleCoordinateSpaceName(InkSampleCoordinateSpace space);

// The samples of one stroke in input order, as handed to an ink engine. Immutable: the list is
// shared, never changed, so a batch over a stroke item's samples costs no copy.
class InkInputBatch {
  public:
    using SampleList = std::vector<InkInputSample>;

    InkInputBatch() : samples_(std::make_shared<const SampleList>()) {}
    explicit InkInputBatch(SampleList samples)
        : samples_(std::make_shared<const SampleList>(std::move(samples))) {}
    // `samples` must not be null.
    explicit InkInputBatch(std::shared_ptr<const SampleList> samples)
        : samples_(std::move(samples)) {}

    std::span<const InkInputSample> samples() const { return *samples_; }
    std::size_t size() const { return samples_->size(); }
    InkSampleCoordinateSpace coordinateSpace() const {
        return InkSampleCoordinateSpace::boardLogical;
    }

  private:
    std::shared_ptr<const SampleList> samples_;
};

}  // namespace corvane
