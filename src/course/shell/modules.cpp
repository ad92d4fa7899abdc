// SPDX-License-Identifier: GPL-2.0-or-later
// The eight modules of the course, by number.
#include "course/course.h"
#include "course/basic/basic_module.h"
#include "course/dos/dos_module.h"
#include "course/editing/editing_practice.h"
#include "course/lessons/keyboard_explorer.h"
#include "course/lessons/opening_modules.h"
#include "course/lessons/printer_lesson.h"

namespace pcp::course {

namespace {

// Module 8: the closing page, in the generic page loop.
class ClosingModule final : public Module {
  public:
    explicit ClosingModule(Course& course) : c_(course) {}
    void entry() override {
        c_.runPageLoop([this] {
            if (c_.st.currentPage == 1)
                c_.runClosingPage();
            else
                c_.pc.poll(); // module 8 has no other page routine
        });
    }

  private:
    Course& c_;
};

} // namespace

std::array<std::unique_ptr<Module>, moduleCount> makeModules(Course& course) {
    std::array<std::unique_ptr<Module>, moduleCount> modules;
    modules[0] = std::make_unique<OpeningModule>(course);
    modules[1] = std::make_unique<UsingTheCourseModule>(course);
    modules[2] = std::make_unique<KeyboardExplorerModule>(course);
    modules[3] = std::make_unique<PrinterLessonModule>(course);
    modules[4] = std::make_unique<EditingPractice>(course);
    modules[5] = std::make_unique<dos::DosModule>(course);
    modules[6] = std::make_unique<BasicModule>(course);
    modules[7] = std::make_unique<ClosingModule>(course);
    return modules;
}

} // namespace pcp::course
