// SPDX-License-Identifier: GPL-2.0-or-later
// Modules 1 and 2: the timed opening pages and the pages with flashing highlights.
#pragma once

#include <array>
#include <span>

#include "course/course.h"
#include "course/lessons/opening_geometry.h"

namespace pcp::course {

class OpeningModule final : public Module {
  public:
    explicit OpeningModule(Course& course) : c_(course) {}
    void entry() override;

  private:
    void timedPage();
    Course& c_;
};

class UsingTheCourseModule final : public Module {
  public:
    explicit UsingTheCourseModule(Course& course) : c_(course) {}
    void entry() override;

    using Flash = opening::Flash;

  private:
    void timedFirstPage();
    void flashingPage();
    void drawRectangles(std::span<const Flash> rectangles, int16_t fore, int16_t back);
    Course& c_;
};

} // namespace pcp::course
