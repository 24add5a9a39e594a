# cmake -DTARGET=FILE -DPARTS=A|B -P Mt7AppendFiles.cmake: appends each
# part's text to FILE, in order (the sound list takes in the voices' entries).
string(REPLACE "|" ";" parts "${PARTS}")
foreach(part ${parts})
  file(READ ${part} text)
  file(APPEND ${TARGET} "${text}")
endforeach()
