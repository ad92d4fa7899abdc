// SPDX-License-Identifier: GPL-2.0-or-later
// A whole course in memory: a PC on virtual time, the components over in-memory files, the
// course, and a host that can press keys and end the run.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "components/components.h"
#include "coursec/data_files.h"
#include "coursec/diagnostic.h"
#include "coursec/source_parser.h"
#include "course/course.h"
#include "platform/file_store.h"
#include "platform/pc.h"
#include "support/virtual_host.h"

namespace pcp::testing {

struct CourseRig {
    platform::MemoryFileStore files;
    platform::Pc pc = makePc(files);
    components::Components comp{pc};
    course::Course course{pc, comp};
    VirtualHost host{comp.keyboard};

    // Tests run modules on a few units of their own, short of the shipped course's lists.
    CourseRig() {
        pc.setHost(&host);
        course.checkModuleLists = false;
    }

    // Compiles a module written inline in the course source format into the files.
    void addSource(std::string_view source) {
        coursec::Diagnostics errors;
        const coursec::ParsedModule parsed = coursec::parseModuleSource("inline", source, errors);
        for (const auto& e : errors) ADD_FAILURE() << coursec::formatDiagnostic(e);
        for (auto& [name, bytes] : coursec::moduleFiles(parsed.data)) files.put(name, bytes);
    }
    // Compiles a module source file (and the files it includes) into the files.
    void addSourceFile(const std::string& path) {
        coursec::Diagnostics errors;
        const coursec::ParsedModule parsed = coursec::parseModuleFile(path, errors);
        for (const auto& e : errors) ADD_FAILURE() << coursec::formatDiagnostic(e);
        for (auto& [name, bytes] : coursec::moduleFiles(parsed.data)) files.put(name, bytes);
    }
    // The two component images, loaded as start-up does.
    void loadImages() {
        for (auto& [name, bytes] : coursec::componentImageFiles()) files.put(name, bytes);
        std::string error;
        if (!components::loadComponentImages(comp, error)) ADD_FAILURE() << error;
    }

    // Runs fn (which may never return) until the host's end time.
    template <typename Fn> void runUntil(double seconds, Fn&& fn) {
        host.stopAt(seconds);
        try {
            fn();
        } catch (const platform::QuitRequested&) {
        }
    }

    std::string row(int r) const {
        std::string out;
        for (int c = 1; c <= 80; ++c) out += static_cast<char>(pc.video.charAt(r, c));
        return out;
    }

  private:
    static platform::Pc makePc(platform::MemoryFileStore& store) {
        platform::Pc p;
        p.files = &store;
        return p;
    }
};

} // namespace pcp::testing
