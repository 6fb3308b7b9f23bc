# Warnings and sanitizers for every target of the project (not for imported libraries).
add_compile_options(-Wall -Wextra)
if(EDITORS_WERROR)
  add_compile_options(-Werror)
endif()

if(EDITORS_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
