// The NKS chunk bodies: typed access refuses the wrong type, both chunk kinds write exactly the
// bytes packed by hand and read them back, a slot can be reached and changed, and writing refuses
// two adjacent equal sections on a page. The read-and-write cases log an exception's own text
// (caught by reference, so a standard exception keeps its message) and fail a check of "false".
#include "PlexarFrame/runtime/PX_STD.h"
#include "Presets/ControllerAssignmetChunk.h"
#include "Presets/NKS_ChunkProperties.h"
#include "Presets/PX_Exception.h"
#include "Presets/ParameterAssignmetChunk.h"
#include "Presets/SoundInfoChunk.h"
#include "SelfCheck/Framework/SelfCheck_NksBodies.h"
#include "SelfCheck/SelfCheck_Case.h"

#include <sstream>
#include <string>
#include <vector>

// The runner reports a check by its source text, spacing included: the layout below is kept.
// clang-format off
PX_SELFCHECK_CASE(MsgPackChunk_getValueWithWrongType) {
    // Reading VENDOR as an int must throw ValueTypeException. Reaching the check below means
    // nothing was thrown, and the case fails. Other exception types leave the case uncaught.
    SoundInfoChunk sic;
    sic.setStringValue(&SoundInfoChunkProperty::VENDOR, "some vendor");
    try {
        sic.getIntProperty(&SoundInfoChunkProperty::VENDOR);
        BOOST_CHECK(false);
    } catch (const ValueTypeException&) {
    }
}

// The setter side of the same rule: an int must not be stored under the string property VENDOR.
PX_SELFCHECK_CASE(MsgPackChunk_setValueWithWrongType) {
    SoundInfoChunk sic;
    try {
        sic.setIntValue(&SoundInfoChunkProperty::VENDOR, 12);
        BOOST_CHECK(false);
    } catch (const ValueTypeException&) {
    }
}

PX_SELFCHECK_CASE(MsgPackChunk_readWriteNKSSoundInfoChunk) {
    // Opened in, out and binary, so the packer writes into it and read then takes the same bytes
    // from position 0.
    std::stringstream buffer(std::ios::in | std::ios::out | std::ios::binary);
    PX_SelfCheck::packSoundInfo(buffer);
    try {
        SoundInfoChunk sic;
        // Offset 0 and the full packed length make the read cover the whole body.
        bool success = sic.read(buffer, 0, buffer.str().size());
        BOOST_CHECK(success);

        std::stringstream writtenBuffer(std::ios::in | std::ios::out | std::ios::binary);
        sic.write(writtenBuffer);
        // compare returns 0 on equality, so the negation asserts a byte-for-byte match with the
        // hand-packed body.
        BOOST_CHECK(! writtenBuffer.str().compare(buffer.str()));

        SoundInfoChunk sic2;
        success = sic2.read(writtenBuffer, 0, writtenBuffer.str().size());
        BOOST_CHECK(success);

        SoundInfoChunk sic3;
        // Built through setters, the chunk must write the same bytes as the hand-packed body.
        // fillSoundInfo and packSoundInfo must therefore describe one preset.
        PX_SelfCheck::fillSoundInfo(sic3);
        std::stringstream writtenBuffer2(std::ios::in | std::ios::out | std::ios::binary);
        sic3.write(writtenBuffer2);
        BOOST_CHECK(! writtenBuffer2.str().compare(buffer.str()));

        BOOST_CHECK(! sic3.getStringProperty( &SoundInfoChunkProperty::AUTHOR ).compare("QZ"));
        BOOST_CHECK(! sic3.getStringProperty( &SoundInfoChunkProperty::NAME ).compare( "geiles preset" ));
        BOOST_CHECK(! sic3.getStringProperty( &SoundInfoChunkProperty::COMMENT ).compare( "super duper knorke" ));

        const std::vector<std::string>* bc = &sic3.bankChain;
        BOOST_CHECK(! bc->at(0).compare("bank1"));
        BOOST_CHECK(! bc->at(1).compare("bank2"));

        // types and modes are read from sic, the parsed chunk, while the bank chain above comes
        // from sic3, the chunk built with setters. Both paths get their fields checked.
        const std::vector<std::vector<std::string>>* types = &sic.types;
        BOOST_CHECK(! types->at(0).at(0).compare("type1"));
        BOOST_CHECK(! types->at(0).at(1).compare("type2"));
        BOOST_CHECK(! types->at(1).at(0).compare("type3"));
        BOOST_CHECK(! types->at(1).at(1).compare("type4"));

        const std::vector<std::string>* modes = &sic.modes;
        BOOST_CHECK(! modes->at(0).compare("mode1"));
        BOOST_CHECK(! modes->at(1).compare("mode2"));
        BOOST_CHECK(! modes->at(2).compare("mode3"));
    } catch (const PX_Exception& e) {
        PX_STD::print("uncaught exception: %s", e.what());
        BOOST_CHECK(false);
    } catch (const std::exception& e) {
        PX_STD::print("uncaught exception: %s", e.what());
        BOOST_CHECK(false);
    }
}

PX_SELFCHECK_CASE(MsgPackChunk_readWriteNKSControlAssignChunk) {
    try {
        std::stringstream cabuffer(std::ios::in | std::ios::out | std::ios::binary);
        PX_SelfCheck::packControllerAssignments(cabuffer);

        ControllerAssignmetChunk cac;
        // The read's result is not checked here; a failed read shows up as the byte mismatch
        // below.
        cac.read(cabuffer, 0, cabuffer.str().size());
        std::stringstream caWrittenBuffer(std::ios::in | std::ios::out | std::ios::binary);
        cac.write(caWrittenBuffer);
        BOOST_CHECK(! caWrittenBuffer.str().compare( cabuffer.str() ));

        // Page 0, slot 0. The pointer refers into cac, so the new ID changes cac itself, after its
        // bytes were already compared.
        ParameterAssignmetChunk* paramChunk = cac.getParameter(0, 0);
        paramChunk->setIntValue(&ParameterAssignmetChunkProperty::ID, 333);
        BOOST_CHECK(paramChunk->getIntProperty(&ParameterAssignmetChunkProperty::ID) == 333);

        ControllerAssignmetChunk cac2;
        PX_SelfCheck::fillControllerPages(cac2, "freq ", "section 1", "section 2");
        std::stringstream caWrittenBuffer2(std::ios::in | std::ios::out | std::ios::binary);
        cac2.write(caWrittenBuffer2);
        // Equivalent to checking the comparison, except the failure is reported under the text
        // "false".
        if (caWrittenBuffer2.str().compare(cabuffer.str()) != 0) BOOST_CHECK(false);
    } catch (const PX_Exception& e) {
        PX_STD::print("uncaught exception: %s", e.what());
        BOOST_CHECK(false);
    } catch (const std::exception& e) {
        PX_STD::print("uncaught exception: %s", e.what());
        BOOST_CHECK(false);
    }
}

PX_SELFCHECK_CASE(MsgPackChunk_MessUpControllerSections) {
    bool expectedExceptionCaught = false;
    try {
        ControllerAssignmetChunk cac;
        // Two pages, of which only page 1 is filled. The loop's i from 1 to 8 fills slots 0 to 7
        // with IDs 1 to 8, all given one section name.
        cac.addPage();
        cac.addPage();
        for (int i = 1; i <= 8; ++i) {
            ParameterAssignmetChunk* slot = cac.getParameter(1, i - 1);
            slot->setIntValue(&ParameterAssignmetChunkProperty::ID, i);
            slot->setStringValue(&ParameterAssignmetChunkProperty::NAME, "freq ");
            slot->setStringValue(&ParameterAssignmetChunkProperty::SECTION, "break it section");
            slot->setBoolValue(&ParameterAssignmetChunkProperty::AUTONAME, false);
            slot->setBoolValue(&ParameterAssignmetChunkProperty::VFLAG, true);
        }
        std::stringstream out(std::ios::in | std::ios::out | std::ios::binary);
        cac.write(out);
    } catch (const NotStandardConformException&) {
        expectedExceptionCaught = true;
    }
    // Stays false when write returns normally. Any exception other than
    // NotStandardConformException leaves the case.
    BOOST_CHECK(expectedExceptionCaught);
}
// clang-format on
